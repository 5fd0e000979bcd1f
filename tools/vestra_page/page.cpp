#include "tools/vestra_page/page.h"

#include <optional>
#include <vector>

#include "base/codepage.h"
#include "base/error.h"
#include "frame/raised_error.h"
#include "platform/registry/class_registry.h"
#include "tools/vestra_page/query.h"

namespace vestra::tools::page {
namespace {

constexpr std::string_view kControlledClass = "vestra_c.host";

// What a worker thread keeps between requests: its machine, one vestra_c object
// and the machine's code page. Other processes may change the code page or
// re-register or unregister the class: both are read again whenever the store has
// changed since they were read, so a request costs one look at the store.
struct Worker {
    std::shared_ptr<platform::machine::Machine> machine;
    std::shared_ptr<com::Object> host;
    std::optional<platform::registry::Registration> made_from;
    int code_page = 0;
    platform::machine::Store::ChangeMark checked;
};

Worker& ready_worker() {
    thread_local Worker worker;
    if (!worker.machine) worker.machine = platform::machine::Machine::open_default();
    const auto mark = worker.machine->store().change_mark();
    if (worker.host && mark == worker.checked) return worker;
    auto registration = platform::registry::find_class(*worker.machine, kControlledClass);
    if (!worker.host || registration != worker.made_from) {
        worker.host.reset();
        worker.host = platform::registry::create_object(worker.machine, kControlledClass);
        worker.made_from = std::move(registration);
    }
    worker.code_page = worker.machine->code_page();
    worker.checked = mark;
    return worker;
}

Answer not_found() { return Answer{404, "not found", "text/plain", "-", std::nullopt}; }

// An error the member raised reaches the master whole, as it would a local caller.
Answer raised(const base::Error& e) {
    return Answer{frame::kRaisedErrorStatus, frame::raised_error_body(e.number(), e.description()), "text/html",
                  "error:" + std::to_string(e.number()), e.number()};
}

// What failed in the page itself: the number only, with a fixed text, since its
// description can name host paths and the caller has passed no access check.
Answer failed(const base::Error& e) {
    return raised(base::Error(e.number(), "the call could not be completed"));
}

// A result code or number as it is; of anything else only its kind.
std::string outcome_of(const base::Variant& value) {
    if (value.is<int16_t>() || value.is<int32_t>()) return base::to_text(value);
    if (value.is<base::Array>()) return "list";
    if (value.is_text()) return "text";
    if (value.is_empty()) return "empty";
    return "value";
}

// A listener on "::" sees an IPv4 master as "::ffff:a.b.c.d"; the access file holds
// the digest of the address as the master knows it.
std::string master_address(const std::string& peer) {
    constexpr std::string_view mapped = "::ffff:";
    if (peer.size() > mapped.size() && peer.compare(0, mapped.size(), mapped) == 0 &&
        peer.find('.', mapped.size()) != std::string::npos)
        return peer.substr(mapped.size());
    return peer;
}

Answer call_member(std::string_view target, const std::string& peer) {
    const auto question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
    const auto dot = path.rfind('.');
    if (path.size() < 2 || path[0] != '/' || dot == std::string_view::npos || dot < 2) return not_found();
    const std::string member(path.substr(1, dot - 1));

    const Worker& worker = ready_worker();
    com::Object* host = worker.host.get();
    const com::MemberInfo* info = host->find_member(member);
    const bool hostval = info && info->name == "hostval";
    if (!info || (!info->framed && !hostval)) return not_found();

    std::vector<base::Variant> args;
    if (!hostval) {
        // Each field is decoded from the code page alone: a double-byte character
        // may hold the byte of "_", which the master sends escaped.
        const std::vector<std::string> fields = decoded_fields(raw_vestrahost(query));
        // The fields are the member's own arguments, then the request token, then
        // the access digest; the page adds the peer's address.
        for (size_t i = 0; i + 2 < fields.size(); ++i) args.emplace_back(base::from_ansi(fields[i], worker.code_page));
        args.emplace_back(master_address(peer));
        args.emplace_back(base::from_ansi(fields.back(), worker.code_page));
    }
    const com::CallResult result = host->invoke(info->name, args);
    Answer reply;
    if (!result.ok()) {
        reply = raised(*result.error);
    } else if (result.value.is<base::Array>()) {
        for (const auto& e : result.value.get<base::Array>()) reply.body += base::to_text(e) + "\n";
    } else {
        reply.body = base::to_text(result.value);
    }
    if (result.ok()) reply.outcome = outcome_of(result.value);
    reply.body = base::to_ansi(reply.body, worker.code_page);
    return reply;
}

}  // namespace

void make_controlled_object() {
    platform::registry::create_object(platform::machine::Machine::open_default(), kControlledClass);
}

Answer answer(std::string_view target, const std::string& peer) {
    // What cannot be answered (no machine, no registered vestra_c, a result without
    // a text form) is answered as a raised error, never left to the server library.
    try {
        return call_member(target, peer);
    } catch (const base::Error& e) {
        return failed(e);
    } catch (const std::exception& e) {
        return failed(base::Error(base::errors::unspecified, e.what()));
    }
}

}  // namespace vestra::tools::page
