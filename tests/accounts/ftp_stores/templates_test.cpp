// The store templates and the values written into the stores.
#include "accounts/ftp_stores/templates.h"

#include <set>

#include "accounts/ftp_stores/password_forms.h"
#include "accounts/ftp_stores/store_text.h"
#include "base/error.h"
#include "store_fixture.h"

namespace vestra::accounts::ftp_stores {
namespace {

// Counts UTF-8 code points by skipping continuation bytes (those of the form 10xxxxxx), so "路径",
// which is six bytes, counts as 2.
size_t characters(std::string_view utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Splits on every '|' and keeps the empty pieces, so "a||" gives "a", "" and "". A template that
// ends in a bar therefore yields an empty last element, which the size test expects.
std::vector<std::string_view> elements(std::string_view tmpl) {
    std::vector<std::string_view> out;
    for (size_t at = 0;;) {
        const size_t end = tmpl.find('|', at);
        out.push_back(tmpl.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) return out;
        at = end + 1;
    }
}

TEST(Templates, SizesAndPlaceholders) {
    struct Template {
        std::string_view text;
        size_t characters, elements;
        std::vector<std::string_view> placeholders;
    };
    namespace a = archive_placeholders;
    namespace i = account_ini_placeholders;
    // Each template is checked for its character count, its element count and a trailing bar. Each
    // placeholder must appear exactly once as a whole element, so fill_template replaces it in one
    // place.
    for (const Template& t :
         {Template{archive_record_template, 1902, 257, {a::number, a::name, a::password, a::space, a::home}},
          Template{account_ini_template, 949, 48, {i::home, i::created, i::password, i::expires, i::space}}}) {
        EXPECT_EQ(characters(t.text), t.characters);
        const auto parts = elements(t.text);
        EXPECT_EQ(parts.size(), t.elements);
        EXPECT_EQ(parts.back(), "");
        for (std::string_view p : t.placeholders) EXPECT_EQ(std::count(parts.begin(), parts.end(), p), 1) << p;
    }
}

TEST(Templates, FillReplacesWholeElementsOnly) {
    // Only an element equal to the placeholder is replaced, so "x路径" stays as it is. Every
    // element, including the empty one after the last bar, is followed by CR LF, which gives the
    // final "\r\n\r\n".
    EXPECT_EQ(fill_template("a|路径|x路径|", {{"路径", "D:\\w"}}), "a\r\nD:\\w\r\nx路径\r\n\r\n");
}

TEST(StoreText, SpaceInBytes) {
    // The space is in MB and is multiplied by 1048576: 50 gives 52428800, and 10240 gives
    // 10737418240, beyond 32 bits. 1.5 gives 1572864, and an empty Variant gives "0".
    EXPECT_EQ(space_in_bytes(base::Variant("50")), "52428800");
    EXPECT_EQ(space_in_bytes(base::Variant(int32_t{10240})), "10737418240");
    EXPECT_EQ(space_in_bytes(base::Variant(1.5)), "1572864");
    EXPECT_EQ(space_in_bytes(base::Variant()), "0");
    for (const base::Variant& bad : {base::Variant("ten"), base::Variant("")}) {
        try {
            space_in_bytes(bad);
            ADD_FAILURE() << base::to_text(bad);
        } catch (const base::Error& e) {
            EXPECT_EQ(e.number(), base::errors::type_mismatch);
        }
    }
    // 1e13 MB times 1048576 is too large and must raise overflow, not wrap.
    try {
        space_in_bytes(base::Variant(1e13));
        ADD_FAILURE();
    } catch (const base::Error& e) {
        EXPECT_EQ(e.number(), base::errors::overflow);
    }
}

TEST(StoreText, LinesEndAtCrLf) {
    using L = std::vector<std::string_view>;
    EXPECT_EQ(split_lines(""), L{});
    EXPECT_EQ(split_lines("a\r\n\r\nb\r\n"), (L{"a", "", "b"}));
    EXPECT_EQ(split_lines("a\r\nb"), (L{"a", "b"}));
    // A bare LF does not end a line; only CR LF does.
    EXPECT_EQ(split_lines("a\nb\r\n"), (L{"a\nb"}));
}

TEST(PasswordForms, SaltIsDrawnAfreshForEveryHash) {
    frame::md5::Md5 md5;
    std::set<std::string> salts;
    // Each of the 200 hashes must verify against the same password even though its salt differs.
    for (int i = 0; i < 200; ++i) {
        const std::string hash = salted_hash(md5, "secret", 936);
        EXPECT_TRUE(testing::is_salted_hash_of(hash, "secret")) << hash;
        salts.insert(hash.substr(0, 2));
    }
    // 200 draws from 625 pairs: all alike only if the salt is not drawn at all.
    EXPECT_GT(salts.size(), 100u);
}

TEST(PasswordForms, TextsAreHashedInTheAnsiCodePage) {
    frame::md5::Md5 md5;
    // The bytes are the code page 936 form of "密码". The plain form is "MD5:" plus the digest, and
    // the salted form hashes salt plus those bytes.
    EXPECT_EQ(plain_md5_form(md5, "密码", 936), "MD5:" + testing::md5_text("\xC3\xDC\xC2\xEB"));
    const std::string hash = salted_hash(md5, "密码", 936);
    EXPECT_EQ(hash.substr(2), testing::md5_text(hash.substr(0, 2) + "\xC3\xDC\xC2\xEB"));
}

}  // namespace
}  // namespace vestra::accounts::ftp_stores
