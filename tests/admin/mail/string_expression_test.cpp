/*
 * Checks that string_expression turns a UTF-8 value into a script expression for a code page.
 * Plain runs become quoted literals with doubled quotes; CR, LF, % and NUL become Chr terms.
 * Characters the page lacks, and bytes that are not UTF-8, become ChrW terms joined by &.
 */
#include "admin/mail/string_expression.h"

#include <gtest/gtest.h>

namespace vestra::admin::mail {
namespace {

TEST(StringExpression, KeepsEveryValueInsideItsLiteral) {
    struct Case {
        std::string value;
        std::string expression;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\r\n", "Chr(13)&Chr(10)"},
        {"a\r\nb", "\"a\"&Chr(13)&Chr(10)&\"b\""},
        {"x%>", "\"x\"&Chr(37)&\">\""},
        {std::string("a\0", 2), "\"a\"&Chr(0)"},
        {"密码", "\"密码\""},
        {"😀", "ChrW(55357)&ChrW(56832)"},
        {"\xFF", "ChrW(65533)"},  // no UTF-8
        {"\xE5\xAF", "ChrW(65533)&ChrW(65533)"},
    };
    for (const Case& c : cases) EXPECT_EQ(string_expression(c.value, 936), c.expression) << c.value;
    EXPECT_EQ(string_expression("密ä", 1252), "ChrW(23494)&\"ä\"");
}

}  // namespace
}  // namespace vestra::admin::mail
