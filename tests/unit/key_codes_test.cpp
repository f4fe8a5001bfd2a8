/*
 * Checks two key tables with parameterised cases. VirtualKeyFromKeysym turns an X keysym into a
 * Windows virtual-key code, and KeyPressedCode turns a virtual key into the code a key-pressed
 * event reports. Each case pairs one input with the output it must give, and gtest runs the single
 * test body once for each case.
 */
#include <gtest/gtest.h>

#include "keys/KeyCodes.h"

namespace qinvara {
namespace {

// One translation case: an X keysym and the virtual key it must give, or 0 where the keysym has no
// key of its own.
struct KeysymCase {
    unsigned keysym;
    int virtualKey;
};

class KeysymTranslation : public ::testing::TestWithParam<KeysymCase> {};

TEST_P(KeysymTranslation, GivesTheWindowsVirtualKey) {
    EXPECT_EQ(VirtualKeyFromKeysym(GetParam().keysym), GetParam().virtualKey);
}

// Letters in either case give the upper-case code, and main-block digits keep their own codes.
// Keypad digits map to 0x60 plus the digit, so 0xffb5 (KP_5) gives 0x65. Return and KP_Enter both
// give 13, and both Tab keysyms give 9.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeysymTranslation,
    ::testing::Values(KeysymCase{0xff0d, 13},  // Return
                      KeysymCase{0xff8d, 13},  // KP_Enter
                      KeysymCase{0xff1b, 27},  // Escape
                      KeysymCase{0xff09, 9},   // Tab
                      KeysymCase{0xfe20, 9},   // ISO_Left_Tab, what Shift+Tab sends
                      KeysymCase{'a', 'A'}, KeysymCase{'z', 'Z'}, KeysymCase{'Q', 'Q'},
                      KeysymCase{'0', '0'}, KeysymCase{'9', '9'}, KeysymCase{0xffb0, 0x60},  // KP_0
                      KeysymCase{0xffb5, 0x65},                                              // KP_5
                      KeysymCase{0xffb9, 0x69},                                              // KP_9
                      KeysymCase{0xffad, 0x6D},  // KP_Subtract
                      KeysymCase{0xffae, 0x6E},  // KP_Decimal
                      KeysymCase{0xffaf, 0x6F},  // KP_Divide
                      KeysymCase{0xffbe, 0x70},  // F1
                      KeysymCase{0xffc9, 0x7B},  // F12
                      KeysymCase{0xff51, 0x25},  // Left
                      KeysymCase{0xffff, 0x2E},  // Delete
                      KeysymCase{0xffe3, 0x11},  // Control_L
                      KeysymCase{0x2d, 0xBD},    // minus on the main block
                      KeysymCase{0x3d, 0xBB},    // equal
                      KeysymCase{0x2b, 0xBB},    // plus, where it has a key of its own
                      KeysymCase{0xffab, 0x6B},  // KP_Add
                      KeysymCase{0x20, 0x20},    // space
                      KeysymCase{0x4e2d, 0}));   // a character with no key of its own

// One KeyPressedCode case: a virtual key and the code it must give back.
struct CodeCase {
    int virtualKey;
    int code;
};

class KeyPressedCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(KeyPressedCodes, ReadKeypadKeysAsMainKeys) {
    EXPECT_EQ(KeyPressedCode(GetParam().virtualKey), GetParam().code);
}

// Keypad digits fold to main-block digits, so 0x65 gives 0x35, the code of '5'. Keypad minus,
// decimal and divide become 189, 190 and 191, while keypad multiply and add keep their codes.
// 0x15A gives 0x5A because only the low byte of the input is kept.
INSTANTIATE_TEST_SUITE_P(Codes, KeyPressedCodes,
                         ::testing::Values(CodeCase{0x60, 0x30}, CodeCase{0x65, 0x35},
                                           CodeCase{0x69, 0x39}, CodeCase{0x6D, 189},
                                           CodeCase{0x6E, 190}, CodeCase{0x6F, 191},
                                           CodeCase{0x6A, 0x6A}, CodeCase{0x6B, 0x6B},
                                           CodeCase{0x0D, 13}, CodeCase{0x1B, 27},
                                           CodeCase{0x41, 0x41}, CodeCase{0xBD, 189},
                                           CodeCase{0x15A, 0x5A}));  // only the low byte

}  // namespace
}  // namespace qinvara
