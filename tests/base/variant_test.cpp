/*
 * Checks the base value conversions against exact expected results, so any change in formatting or
 * parsing shows up here. They cover the text form of each Variant kind, number parsing in the
 * scripting runtime's style, and digit-only parsing within a range. Code page conversion to and
 * from ANSI and date building from fields are checked too.
 */
#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/date.h"
#include "base/error.h"
#include "base/number.h"
#include "base/variant.h"

namespace vestra::base {
namespace {

TEST(VariantText, EachKindHasItsForwardingForm) {
    // Empty and Null both give an empty text, large doubles take an exponent form, and booleans
    // read True and False. A date with no time of day drops the time part.
    const struct {
        Variant value;
        std::string text;
    } cases[] = {
        {Variant(), ""},
        {Variant(Null{}), ""},
        {Variant(int16_t{-7}), "-7"},
        {Variant(int32_t{-191083}), "-191083"},
        {Variant(0.5), "0.5"},
        {Variant(1e20), "1E+20"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant("a_b"), "a_b"},
        {Variant(Bytes{'h', 'i'}), "hi"},
        {Variant(*make_date({2026, 12, 16, 9, 5, 3})), "2026/12/16 9:05:03"},
        {Variant(*make_date({2026, 1, 2, 0, 0, 0})), "2026/1/2"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_text(c.value), c.text);
}

TEST(VariantText, ArraysAndObjectsHaveNone) {
    try {
        // An array has no text form: to_text throws an Error with type_mismatch instead of
        // returning a text.
        to_text(Variant(Array{Variant("x")}));
        FAIL() << "an array has no text form";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), errors::type_mismatch);
    }
}

TEST(VariantNumber, NumbersAndTheirDecimalTextsMatch) {
    // nullopt means the value is not a number. C-style forms such as 0x10, inf and nan, grouped
    // digits, and out-of-range exponents are refused. Empty reads as 0, Null as no number and True
    // as -1.
    const struct {
        Variant value;
        std::optional<double> number;
    } cases[] = {
        {Variant(int16_t{1}), 1},   {Variant("1"), 1},        {Variant(" 42 "), 42},  {Variant("-3"), -3},
        {Variant("2.5"), 2.5},      {Variant(""), std::nullopt}, {Variant("1a"), std::nullopt},
        {Variant("0x10"), std::nullopt}, {Variant("-"), std::nullopt},
        // As the scripting runtime reads a text: sign, fraction, exponent, &H and &O.
        {Variant("1e3"), 1000},     {Variant(" +1.5E-1\t"), 0.15}, {Variant("2D2"), 200}, {Variant(".5"), 0.5},
        {Variant("5."), 5},         {Variant("&H1F"), 31},    {Variant("&hffff"), 65535}, {Variant("&O17"), 15},
        {Variant("&H"), std::nullopt}, {Variant("&O8"), std::nullopt}, {Variant("&X1"), std::nullopt},
        {Variant("-&H1"), std::nullopt}, {Variant("1e"), std::nullopt}, {Variant("e3"), std::nullopt},
        {Variant("."), std::nullopt}, {Variant("1 2"), std::nullopt}, {Variant("--1"), std::nullopt},
        {Variant("1e999"), std::nullopt}, {Variant("inf"), std::nullopt}, {Variant("nan"), std::nullopt},
        {Variant("1,000"), std::nullopt},
        {Variant(), 0},             {Variant(Null{}), std::nullopt}, {Variant(true), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(number_of(c.value), c.number) << to_text(c.value);
    EXPECT_TRUE(equals_number(Variant("4"), 4));
    EXPECT_FALSE(equals_number(Variant("4.5"), 4));
    EXPECT_EQ(whole_number_of(Variant("4.5")), std::nullopt);
    // whole_number_of goes beyond 32 bits and accepts exponent forms, but refuses fractions.
    EXPECT_EQ(whole_number_of(Variant("123456789012")), 123456789012LL);
    EXPECT_EQ(whole_number_of(Variant("1e3")), 1000);
}

TEST(VariantNumber, DigitsNumbersHoldOnlyDigitsAndStayInTheirRange) {
    // Only plain ASCII digits pass, without sign, blanks, point or prefix. With 65535 as the
    // bound, 00080 passes while 000080 fails, so the count of digits is limited as well as the
    // value. Numeric variants pass when whole and in range.
    const struct {
        Variant value;
        std::optional<int64_t> number;
    } cases[] = {
        {Variant("80"), 80},           {Variant("00080"), 80},         {Variant("000080"), std::nullopt},
        {Variant("65535"), 65535},     {Variant("65536"), std::nullopt}, {Variant("0"), std::nullopt},
        {Variant(" 80"), std::nullopt}, {Variant("+80"), std::nullopt}, {Variant("-1"), std::nullopt},
        {Variant("8.0"), std::nullopt}, {Variant("&H50"), std::nullopt}, {Variant(""), std::nullopt},
        {Variant(int16_t{443}), 443},  {Variant(8.0), 8},              {Variant(8.5), std::nullopt},
        {Variant(int32_t{-1}), std::nullopt}, {Variant(true), std::nullopt}, {Variant(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(digits_number_in(c.value, 1, 65535), c.number) << to_text(c.value);
    // The bound reaches 4294967295 without overflow, and a longer digit text falls outside it.
    EXPECT_EQ(digits_number_in(Variant("4294967295"), 1, 4294967295), 4294967295);
    EXPECT_EQ(digits_number_in(Variant("99999999999"), 1, 4294967295), std::nullopt);
}

TEST(CodePage, ChineseRoundTripsThroughGbk) {
    // With no code page given, the four characters come out as two bytes each, eight in all.
    const std::string gbk = to_ansi("中文网站");
    EXPECT_EQ(gbk, "\xD6\xD0\xCE\xC4\xCD\xF8\xD5\xBE");
    EXPECT_EQ(from_ansi(gbk), "中文网站");
    EXPECT_EQ(to_ansi("plain"), "plain");
}

TEST(CodePage, WhatTheCodePageLacksBecomesAQuestionMark) {
    // Each character the code page lacks becomes one ?, and code page 1252 can be chosen
    // explicitly.
    EXPECT_EQ(to_ansi("a😀b"), "a?b");
    EXPECT_EQ(from_ansi("a\xFF"), "a?");  // a lead byte cut short at the end
    EXPECT_EQ(to_ansi("é", 1252), "\xE9");
}

TEST(CodePage, Utf8AsTheCodePageLetsOnlyValidSequencesThrough) {
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"a\xE4\xB8\xAD", "a中"},
        {"\xFD\x8D\x8D\x8D\x8D\x8D", "??????"},  // an old 6-byte form
        {"\xC0\xAF", "??"},                          // an overlong "/"
        {"\xED\xA0\x80", "???"},                    // a surrogate
        {"\xF4\x90\x80\x80", "????"},              // past U+10FFFF
        {"\xE4\xB8", "??"},                          // cut short
    };
    // With 65001, both directions pass only well-formed UTF-8, and each byte of a bad sequence
    // becomes one ?, as the counts show.
    for (const auto& c : cases) {
        EXPECT_EQ(from_ansi(c.bytes, 65001), c.text);
        EXPECT_EQ(to_ansi(c.bytes, 65001), c.text);
    }
}

TEST(Dates, FieldsRoundTripAndBadFieldsAreRefused) {
    // 2024 is a leap year, so 29 February round-trips through date_fields, while 2023's is
    // refused, as is month 13.
    const DateTime f{2024, 2, 29, 23, 59, 59};
    ASSERT_TRUE(make_date(f));
    EXPECT_EQ(date_fields(*make_date(f)), f);
    EXPECT_FALSE(make_date({2023, 2, 29, 0, 0, 0}));
    EXPECT_FALSE(make_date({2024, 13, 1, 0, 0, 0}));
    // days counts from 30 December 1899, with the time of day as a fraction: noon on 1 January
    // 1970 is 25569 days later, plus 0.5.
    EXPECT_DOUBLE_EQ(make_date({1899, 12, 30, 0, 0, 0})->days, 0);
    EXPECT_DOUBLE_EQ(make_date({1970, 1, 1, 12, 0, 0})->days, 25569.5);
}

}  // namespace
}  // namespace vestra::base
