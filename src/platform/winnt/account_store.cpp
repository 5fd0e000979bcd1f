/*
 * Keeps the machine's local accounts, group memberships and machine SID in the store.
 * migrate_accounts creates and seeds the tables on first use, and every public call runs it first.
 * Accounts of this machine carry the machine SID plus a RID drawn from a counter in the single
 * winnt_machine row. Their authority column is NULL, and reads put the computer_name setting in
 * its place. Local memberships link account ids, while members from a domain are kept by name in a
 * second table. members_of merges the two.
 */
#include "platform/winnt/account_store.h"

#include "platform/winnt/errors.h"

namespace vestra::platform::winnt {
namespace {

using machine::Statement;

// Seed of a new machine. RIDs 500 and 501 are the built-in administrator and
// guest; the accounts IIS setup adds follow from 1000. Group members are users
// of this computer and well-known accounts.
constexpr std::string_view kSeed = R"sql(
INSERT INTO winnt_machine(only, sid, next_rid) VALUES (1,
  'S-1-5-21-' || (random() & 4294967295) || '-' || (random() & 4294967295) || '-' || (random() & 4294967295),
  1004);
INSERT INTO winnt_accounts(name, kind, sid, authority, full_name, description, user_flags) VALUES
  ('Everyone', 'well-known', 'S-1-1-0', '', '', '', 0),
  ('CREATOR OWNER', 'well-known', 'S-1-3-0', '', '', '', 0),
  ('Authenticated Users', 'well-known', 'S-1-5-11', 'NT AUTHORITY', '', '', 0),
  ('SYSTEM', 'well-known', 'S-1-5-18', 'NT AUTHORITY', '', '', 0),
  ('LOCAL SERVICE', 'well-known', 'S-1-5-19', 'NT AUTHORITY', '', '', 0),
  ('NETWORK SERVICE', 'well-known', 'S-1-5-20', 'NT AUTHORITY', '', '', 0),
  ('Administrators', 'group', 'S-1-5-32-544', 'BUILTIN', '',
   'Administrators have complete and unrestricted access to the computer/domain', 0),
  ('Users', 'group', 'S-1-5-32-545', 'BUILTIN', '',
   'Users are prevented from making accidental or intentional system-wide changes', 0),
  ('Guests', 'group', 'S-1-5-32-546', 'BUILTIN', '',
   'Guests have the same access as members of the Users group by default, except for the Guest account which is further restricted', 0),
  ('Power Users', 'group', 'S-1-5-32-547', 'BUILTIN', '',
   'Power Users possess most administrative powers with some restrictions', 0),
  ('Backup Operators', 'group', 'S-1-5-32-551', 'BUILTIN', '',
   'Backup Operators can override security restrictions for the sole purpose of backing up or restoring files', 0),
  ('Remote Desktop Users', 'group', 'S-1-5-32-555', 'BUILTIN', '',
   'Members in this group are granted the right to logon remotely', 0);
INSERT INTO winnt_accounts(name, kind, sid, authority, full_name, description, user_flags)
  SELECT 'Administrator', 'user', sid || '-500', NULL, '',
         'Built-in account for administering the computer/domain', 66049 FROM winnt_machine
  UNION ALL
  SELECT 'Guest', 'user', sid || '-501', NULL, '',
         'Built-in account for guest access to the computer/domain', 66083 FROM winnt_machine
  UNION ALL
  SELECT 'IIS_WPG', 'group', sid || '-1000', NULL, '', 'IIS Worker Process Group', 0 FROM winnt_machine
  UNION ALL
  SELECT 'SUPPORT_388945a0', 'user', sid || '-1001', NULL, '',
         'This is a vendor''s account for the Help and Support Service', 66115 FROM winnt_machine;
INSERT INTO winnt_accounts(name, kind, sid, authority, full_name, description, user_flags)
  SELECT 'IUSR_' || s.value, 'user', m.sid || '-1002', NULL, 'Internet Guest Account',
         'Built-in account for anonymous access to Internet Information Services', 66113
    FROM winnt_machine m, settings s WHERE s.key = 'computer_name' AND s.value <> ''
  UNION ALL
  SELECT 'IWAM_' || s.value, 'user', m.sid || '-1003', NULL, 'Launch IIS Process Account',
         'Built-in account for Internet Information Services to start out of process applications', 66113
    FROM winnt_machine m, settings s WHERE s.key = 'computer_name' AND s.value <> '';
INSERT INTO winnt_members(group_id, member_id)
  SELECT g.id, m.id FROM winnt_accounts g, winnt_accounts m
   WHERE (g.name = 'Administrators' AND m.name = 'Administrator')
      OR (g.name = 'Users' AND m.name = 'Authenticated Users')
      OR (g.name = 'Guests' AND (m.name = 'Guest' OR m.name LIKE 'IUSR\_%' ESCAPE '\'))
      OR (g.name = 'IIS_WPG' AND (m.name LIKE 'IWAM\_%' ESCAPE '\'
                                  OR m.name IN ('LOCAL SERVICE', 'NETWORK SERVICE', 'SYSTEM')))
   ORDER BY g.id, m.id;
)sql";

// Members from a domain: the machine is in none, so these only come from its
// owner (vestra-machine group). And the account the mail server runs under.
constexpr std::string_view kDomainMembersAndServiceAccount = R"sql(
CREATE TABLE winnt_domain_members (id INTEGER PRIMARY KEY,
  group_id INTEGER NOT NULL REFERENCES winnt_accounts(id) ON DELETE CASCADE,
  domain TEXT NOT NULL, name TEXT NOT NULL, UNIQUE(group_id, domain, name));
INSERT INTO winnt_accounts(name, kind, sid, authority, full_name, description, user_flags)
  SELECT 'EasyMailSvc', 'user', sid || '-' || next_rid, NULL, 'EasyMail Service Account',
         'The account the mail server runs under', 66048 FROM winnt_machine
   WHERE NOT EXISTS (SELECT 1 FROM winnt_accounts WHERE name = 'EasyMailSvc');
UPDATE winnt_machine SET next_rid = next_rid + 1
 WHERE EXISTS (SELECT 1 FROM winnt_accounts a WHERE a.sid = winnt_machine.sid || '-' || winnt_machine.next_rid);
)sql";

// Gives the stored text of each kind, which kind_of reads back. The final return only serves
// values outside the enum.
const char* kind_text(AccountKind kind) {
    switch (kind) {
        case AccountKind::user: return "user";
        case AccountKind::group: return "group";
        case AccountKind::well_known: return "well-known";
    }
    return "";
}

// Any text other than "group" or "well-known" reads as a user.
AccountKind kind_of(const std::string& text) {
    if (text == "group") return AccountKind::group;
    if (text == "well-known") return AccountKind::well_known;
    return AccountKind::user;
}

// A NULL authority marks an account of this computer: the query puts the computer_name setting in
// its place, or an empty text if that setting has no row. read_account reads the columns by index
// in this order.
constexpr std::string_view kColumns =
    "SELECT a.id, a.name, a.kind, a.sid, COALESCE(a.authority, (SELECT value FROM settings WHERE key = "
    "'computer_name'), ''), a.full_name, a.description, a.user_flags FROM winnt_accounts a ";

// Columns are read in Account's field order.
Account read_account(const Statement& q) {
    return {q.integer(0), q.text(1), kind_of(q.text(2)), q.text(3), q.text(4), q.text(5), q.text(6),
            static_cast<int32_t>(q.integer(7))};
}

// Only the first row is read; name and sid are both UNIQUE, so either lookup finds at most one
// account.
std::optional<Account> first_account(Statement& q) {
    if (!q.step()) return std::nullopt;
    return read_account(q);
}

}  // namespace

void migrate_accounts(Machine& machine) {
    // Three steps: the tables, the seed, then the domain member table with the mail service
    // account. The CHECK pins winnt_machine to the single row 1, so there is one machine SID. The
    // seed sets next_rid to 1004, past the fixed RIDs 500, 501 and 1000 to 1003; IUSR_ and IWAM_
    // are only made when computer_name is set. The third step gives EasyMailSvc RID 1004 if no
    // account has that name. It then raises next_rid to 1005 only if an account holds 1004.
    machine.store().migrate("winnt", {
        "CREATE TABLE winnt_machine (only INTEGER PRIMARY KEY CHECK (only = 1), sid TEXT NOT NULL,"
        " next_rid INTEGER NOT NULL);"
        "CREATE TABLE winnt_accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE UNIQUE,"
        " kind TEXT NOT NULL, sid TEXT NOT NULL UNIQUE, authority TEXT, full_name TEXT NOT NULL,"
        " description TEXT NOT NULL, user_flags INTEGER NOT NULL, password_hash TEXT);"
        "CREATE TABLE winnt_members (id INTEGER PRIMARY KEY,"
        " group_id INTEGER NOT NULL REFERENCES winnt_accounts(id) ON DELETE CASCADE,"
        " member_id INTEGER NOT NULL REFERENCES winnt_accounts(id) ON DELETE CASCADE,"
        " UNIQUE(group_id, member_id));"
        "CREATE INDEX winnt_members_by_member ON winnt_members(member_id);",
        kSeed,
        kDomainMembersAndServiceAccount,
    });
}

std::string machine_sid(Machine& machine) {
    migrate_accounts(machine);
    auto q = machine.store().prepare("SELECT sid FROM winnt_machine");
    // Gives an empty text only when the winnt_machine row is missing.
    return q.step() ? q.text(0) : std::string();
}

std::optional<Account> find_account(Machine& machine, std::string_view name) {
    migrate_accounts(machine);
    // name is COLLATE NOCASE, so the lookup ignores case.
    auto q = machine.store().prepare(std::string(kColumns) + "WHERE a.name = ?");
    q.bind(1, name);
    return first_account(q);
}

std::optional<Account> find_account_by_sid(Machine& machine, std::string_view sid) {
    migrate_accounts(machine);
    auto q = machine.store().prepare(std::string(kColumns) + "WHERE a.sid = ?");
    q.bind(1, sid);
    return first_account(q);
}

std::vector<Account> list_accounts(Machine& machine) {
    migrate_accounts(machine);
    auto q = machine.store().prepare(std::string(kColumns) +
                                     "ORDER BY CASE a.kind WHEN 'user' THEN 0 WHEN 'group' THEN 1 ELSE 2 END, a.id");
    std::vector<Account> accounts;
    while (q.step()) accounts.push_back(read_account(q));
    return accounts;
}

std::vector<Account> groups_of(Machine& machine, int64_t account_id) {
    migrate_accounts(machine);
    // Only local memberships from winnt_members, in the order they were added; domain groups are
    // not in this table.
    auto q = machine.store().prepare(std::string(kColumns) +
                                     "JOIN winnt_members m ON m.group_id = a.id WHERE m.member_id = ? ORDER BY m.id");
    q.bind(1, account_id);
    std::vector<Account> groups;
    while (q.step()) groups.push_back(read_account(q));
    return groups;
}

int64_t insert_user(Machine& machine, std::string_view name, std::string_view full_name,
                    std::string_view description, int32_t user_flags) {
    migrate_accounts(machine);
    auto& store = machine.store();
    machine::Store::Transaction tx(store);
    // Checked inside the transaction, so the name check, the RID draw and the insert commit
    // together. A taken name of any kind or case raises exists.
    if (find_account(machine, name)) throw errors::exists();
    // RIDs are never handed out twice, so a new account never inherits the
    // rights an old one of the same name was given.
    auto rid = store.prepare("UPDATE winnt_machine SET next_rid = next_rid + 1 RETURNING sid, next_rid - 1");
    // RETURNING gives the machine SID and the RID just taken, which is the counter before its
    // increment. With next_rid at 1005, the user gets <machine SID>-1005 and next_rid becomes
    // 1006. No row means the machine row is missing.
    if (!rid.step()) throw base::Error(base::errors::unspecified, "the accounts database has no machine SID");
    const std::string sid = rid.text(0) + "-" + std::to_string(rid.integer(1));
    rid.run();
    // The authority is stored as NULL, which marks an account of this computer, so reads show the
    // computer name.
    store.prepare("INSERT INTO winnt_accounts(name, kind, sid, authority, full_name, description, user_flags)"
                  " VALUES(?, ?, ?, NULL, ?, ?, ?)")
        .bind(1, name)
        .bind(2, kind_text(AccountKind::user))
        .bind(3, sid)
        .bind(4, full_name)
        .bind(5, description)
        .bind(6, int64_t{user_flags})
        .run();
    // Returns the row id of the new account, not its RID.
    const int64_t id = store.last_insert_id();
    tx.commit();
    return id;
}

bool update_user(Machine& machine, int64_t id, std::string_view full_name, std::string_view description,
                 int32_t user_flags) {
    migrate_accounts(machine);
    // Only user rows change, so a group, a well-known account or an unknown id gives false.
    machine.store()
        .prepare("UPDATE winnt_accounts SET full_name = ?, description = ?, user_flags = ? WHERE id = ? AND kind = 'user'")
        .bind(1, full_name)
        .bind(2, description)
        .bind(3, int64_t{user_flags})
        .bind(4, id)
        .run();
    return machine.store().changes() > 0;
}

bool set_password_hash(Machine& machine, int64_t id, std::string_view hash) {
    migrate_accounts(machine);
    // As with update_user, only user rows take a password hash.
    machine.store().prepare("UPDATE winnt_accounts SET password_hash = ? WHERE id = ? AND kind = 'user'")
        .bind(1, hash)
        .bind(2, id)
        .run();
    return machine.store().changes() > 0;
}

std::optional<std::string> password_hash(Machine& machine, int64_t id) {
    migrate_accounts(machine);
    auto q = machine.store().prepare("SELECT password_hash FROM winnt_accounts WHERE id = ?");
    q.bind(1, id);
    // nullopt both for an unknown id and for an account that has no password set.
    if (!q.step() || q.is_null(0)) return std::nullopt;
    return q.text(0);
}

bool delete_account(Machine& machine, int64_t id) {
    migrate_accounts(machine);
    // The schema declares ON DELETE CASCADE, so the account's memberships, as group or member, and
    // its domain members go with it. Nothing here checks is_built_in.
    machine.store().prepare("DELETE FROM winnt_accounts WHERE id = ?").bind(1, id).run();
    return machine.store().changes() > 0;
}

bool add_member(Machine& machine, int64_t group_id, int64_t member_id) {
    migrate_accounts(machine);
    // INSERT OR IGNORE with UNIQUE(group_id, member_id): adding a membership that already exists
    // changes no row and gives false. The kinds of the two accounts are not checked.
    machine.store().prepare("INSERT OR IGNORE INTO winnt_members(group_id, member_id) VALUES(?, ?)")
        .bind(1, group_id)
        .bind(2, member_id)
        .run();
    return machine.store().changes() > 0;
}

std::vector<Member> members_of(Machine& machine, int64_t group_id) {
    migrate_accounts(machine);
    // Local members come first, in the order they were added, then domain members in theirs. ?1
    // binds the same group id into both halves. A local member's domain is its authority or, for
    // this computer's accounts, the computer name.
    auto q = machine.store().prepare(
        "SELECT name, domain FROM ("
        " SELECT 0 AS part, m.id AS seq, a.name AS name,"
        "  COALESCE(a.authority, (SELECT value FROM settings WHERE key = 'computer_name'), '') AS domain"
        "  FROM winnt_members m JOIN winnt_accounts a ON a.id = m.member_id WHERE m.group_id = ?1"
        " UNION ALL SELECT 1, id, name, domain FROM winnt_domain_members WHERE group_id = ?1)"
        " ORDER BY part, seq");
    q.bind(1, group_id);
    std::vector<Member> members;
    while (q.step()) members.push_back({q.text(0), q.text(1)});
    return members;
}

bool add_domain_member(Machine& machine, int64_t group_id, std::string_view domain, std::string_view name) {
    migrate_accounts(machine);
    machine.store()
        .prepare("INSERT OR IGNORE INTO winnt_domain_members(group_id, domain, name) VALUES(?, ?, ?)")
        .bind(1, group_id)
        .bind(2, domain)
        .bind(3, name)
        .run();
    // A member already present with the same group, domain and name is ignored and gives false.
    return machine.store().changes() > 0;
}

bool is_built_in(Machine& machine, const Account& account) {
    const std::string own = machine_sid(machine) + "-";
    // Only user accounts under this machine's SID can count as built in.
    if (account.kind != AccountKind::user || !account.sid.starts_with(own)) return false;
    const std::string rid = account.sid.substr(own.size());
    // The RID is the text after the machine SID and its dash. Fewer than five characters keeps
    // stoi in range. A RID below kFirstFreeRid counts as built in, so <machine SID>-500 does,
    // while a five-digit RID never does.
    return rid.size() < 5 && std::stoi(rid) < kFirstFreeRid;
}

bool remove_member(Machine& machine, int64_t group_id, int64_t member_id) {
    migrate_accounts(machine);
    machine.store().prepare("DELETE FROM winnt_members WHERE group_id = ? AND member_id = ?")
        .bind(1, group_id)
        .bind(2, member_id)
        .run();
    // False when the account was not a local member of the group; members from a domain are not
    // touched here.
    return machine.store().changes() > 0;
}

}  // namespace vestra::platform::winnt
