// A connected namespace: InstancesOf, GetObject, ExecMethod and WQL queries.
#include "platform/wmi/provider_list.h"
#include "platform/wmi/syntax.h"
#include "platform/wmi/wmi.h"

namespace vestra::platform::wmi {

using ::vestra::platform::machine::fault_point;
namespace {

// The class lookup ignores case, through find_provider. An unknown class raises invalid_class.
const Provider& provider_of(std::string_view class_name) {
    const Provider* provider = find_provider(class_name);
    if (!provider) throw base::Error(errors::invalid_class, "Invalid class: " + std::string(class_name));
    return *provider;
}

// Serves GetObject for providers without get. The class and each key in the path must match, so a
// path with no keys matches the first instance of its class.
bool matches(const Instance& instance, const ObjectPath& path) {
    if (!syntax::same_name(instance.class_name(), path.class_name)) return false;
    for (const auto& [key, value] : path.keys)
        if (!instance.has(key) || !syntax::same_value(instance.get(key), value)) return false;
    return true;
}

// One WHERE comparison. Conditions join only by AND.
struct Condition {
    std::string property;
    bool equal = true;  // "=", else "<>" / "!="
    Variant value;
};

bool holds(const Instance& instance, const Condition& c) {
    // A property missing from a candidate is an invalid_query error, not a false. Because of the
    // && in select's loop, it only surfaces when some candidate exists and every earlier condition
    // has held.
    if (!instance.has(c.property)) throw base::Error(errors::invalid_query, "Invalid query: no property " + c.property);
    return syntax::same_value(instance.get(c.property), c.value) == c.equal;
}

// Reads SELECT list FROM class [WHERE p op value {AND ...}], with no OR and no parentheses. The
// whole text is parsed before the fault check and the class lookup, so a syntax error is reported
// ahead of an unknown class.
std::vector<InstancePtr> select(Machine& machine, syntax::Reader& in) {
    std::vector<std::string> names;
    do {
        if (in.symbol("*")) {
            names.push_back("*");
        } else if (auto name = in.name()) {
            names.push_back(*name);
        } else {
            throw base::Error(errors::invalid_query, "Invalid query: no property list");
        }
    } while (in.symbol(","));
    if (!in.keyword("from")) throw base::Error(errors::invalid_query, "Invalid query: no FROM");
    const auto class_name = in.name();
    if (!class_name) throw base::Error(errors::invalid_query, "Invalid query: no class");
    std::vector<Condition> conditions;
    if (in.keyword("where")) {
        do {
            Condition c;
            auto property = in.name();
            if (!property) throw base::Error(errors::invalid_query, "Invalid query: bad condition");
            c.property = *property;
            if (in.symbol("<>") || in.symbol("!=")) c.equal = false;
            else if (!in.symbol("=")) throw base::Error(errors::invalid_query, "Invalid query: only = and <> are known");
            // A bare name where a value belongs gives nullopt, which is reported as a bad value.
            auto value = in.literal(errors::invalid_query);
            if (!value) throw base::Error(errors::invalid_query, "Invalid query: bad value");
            c.value = std::move(*value);
            conditions.push_back(std::move(c));
        } while (in.keyword("and"));
    }
    // Trailing text, such as an ORDER BY clause, is refused.
    if (!in.at_end()) throw base::Error(errors::invalid_query, "Invalid query: unexpected text");

    machine.check_fault(fault_point("wmi", "query"), *class_name);
    const Provider& provider = provider_of(*class_name);
    std::vector<InstancePtr> candidates;
    // A query for one key value of a class that finds by key does not list the class.
    if (provider.get && provider.keys.size() == 1 && conditions.size() == 1 && conditions[0].equal &&
        syntax::same_name(conditions[0].property, provider.keys[0])) {
        if (auto found = provider.get(machine, {provider.class_name, {{provider.keys[0], conditions[0].value}}}))
            candidates.push_back(std::move(found));
    } else {
        candidates = provider.instances(machine);
    }
    std::vector<InstancePtr> result;
    for (const InstancePtr& instance : candidates) {
        bool all = true;
        // Candidates from get are still filtered, so the key condition is applied again through
        // same_value.
        for (const Condition& c : conditions) all = all && holds(*instance, c);
        // Each row is projected to the select list, which may mix "*" and names.
        if (all) result.push_back(instance->projected(names));
    }
    return result;
}

std::vector<InstancePtr> associators(Machine& machine, syntax::Reader& in) {
    // Reads ASSOCIATORS OF {path} [WHERE keyword=Name ...]. The clauses follow one another without
    // AND, and their values are bare names, not quoted.
    if (!in.keyword("of") || !in.symbol("{")) throw base::Error(errors::invalid_query, "Invalid query: no {object path}");
    const auto source_text = in.braced();
    if (!source_text) throw base::Error(errors::invalid_query, "Invalid query: unclosed {");
    const ObjectPath source = ObjectPath::parse(*source_text);
    std::string assoc_class, role, result_role, result_class;
    if (in.keyword("where")) {
        while (!in.at_end()) {
            const auto word = in.name();
            std::string* target = nullptr;
            if (word && syntax::same_name(*word, "AssocClass")) target = &assoc_class;
            else if (word && syntax::same_name(*word, "Role")) target = &role;
            else if (word && syntax::same_name(*word, "ResultRole")) target = &result_role;
            else if (word && syntax::same_name(*word, "ResultClass")) target = &result_class;
            // The short-circuit consumes "=" only after a known keyword. An unknown keyword leaves
            // target null and value nullopt, so the throw below guards the dereference. A repeated
            // keyword keeps its last value.
            auto value = target && in.symbol("=") ? in.name() : std::nullopt;
            if (!value) throw base::Error(errors::invalid_query, "Invalid query: bad associators clause");
            *target = *value;
        }
    } else if (!in.at_end()) {
        throw base::Error(errors::invalid_query, "Invalid query: unexpected text");
    }

    // The fault subject is the AssocClass when one is given, else the source path's class.
    machine.check_fault(fault_point("wmi", "query"), assoc_class.empty() ? source.class_name : assoc_class);
    std::vector<const Provider*> links;
    if (!assoc_class.empty()) {
        // A named AssocClass must exist, or invalid_class is raised. If that class has no
        // associators, the loop skips it and the result is empty.
        links.push_back(&provider_of(assoc_class));
    } else {
        for (const Provider& p : provider_list())
            if (p.associators) links.push_back(&p);
    }
    std::vector<InstancePtr> result;
    for (const Provider* link : links) {
        if (!link->associators) continue;
        // Role and ResultRole are passed to the provider. ResultClass is applied afterwards and
        // ignores case.
        for (InstancePtr& found : link->associators(machine, source, role, result_role))
            if (result_class.empty() || syntax::same_name(found->class_name(), result_class))
                result.push_back(std::move(found));
    }
    return result;
}

}  // namespace

std::vector<InstancePtr> Services::instances_of(std::string_view class_name) {
    // The fault check comes before the class lookup, so an injected fault fires even for an
    // unknown class.
    machine_->check_fault(fault_point("wmi", "query"), class_name);
    return provider_of(class_name).instances(*machine_);
}

std::vector<InstancePtr> Services::exec_query(std::string_view wql) {
    syntax::Reader in(wql);
    if (in.keyword("select")) return select(*machine_, in);
    if (in.keyword("associators")) return associators(*machine_, in);
    // The first keyword decides the query kind. Anything else is refused, quoting the whole text.
    throw base::Error(errors::invalid_query, "Invalid query: " + std::string(wql));
}

InstancePtr Services::get(std::string_view object_path) {
    const ObjectPath path = ObjectPath::parse(object_path);
    machine_->check_fault(fault_point("wmi", "query"), path.class_name);
    const Provider& provider = provider_of(path.class_name);
    // When the provider has get, its answer alone counts. A nullptr falls through to not_found
    // without scanning instances.
    if (provider.get) {
        if (auto found = provider.get(*machine_, path)) return found;
    } else {
        for (InstancePtr& instance : provider.instances(*machine_))
            if (matches(*instance, path)) return instance;
    }
    throw base::Error(errors::not_found, "Not found: " + std::string(object_path));
}

InstancePtr Services::exec_method(std::string_view object_path, std::string_view method, const Instance* in) {
    const ObjectPath path = ObjectPath::parse(object_path);
    machine_->check_fault(fault_point("wmi", "method"), path.class_name + "." + std::string(method));
    const Provider& provider = provider_of(path.class_name);
    if (!provider.method) throw base::Error(errors::invalid_method, "Invalid method: " + std::string(method));
    // A call without input parameters gets an empty __PARAMETERS, so providers can use has and get
    // on it unconditionally. The fault subject is "Class.Method".
    const Instance none("__PARAMETERS");
    return provider.method(*machine_, path, method, in ? *in : none);
}

void Services::put(const Instance& instance) {
    machine_->check_fault(fault_point("wmi", "Put_"), instance.path().text());
    // The provider is chosen by the instance's class, and the fault subject is the instance's path
    // text.
    const Provider& provider = provider_of(instance.class_name());
    if (!provider.put) throw base::Error(errors::not_supported, "Not supported: Put_ on " + std::string(instance.class_name()));
    provider.put(*machine_, instance);
}

}  // namespace vestra::platform::wmi
