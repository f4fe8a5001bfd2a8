// Key codes as the program's handlers see them: Windows virtual-key numbers.
#pragma once

namespace qinvara {

namespace vk {
inline constexpr int Tab = 0x09;
inline constexpr int Return = 0x0D;
inline constexpr int Escape = 0x1B;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Right = 0x27;
inline constexpr int Digit0 = 0x30;
inline constexpr int Numpad0 = 0x60;
inline constexpr int Add = 0x6B;       // keypad plus
inline constexpr int Subtract = 0x6D;  // keypad minus
inline constexpr int F1 = 0x70;
inline constexpr int F3 = 0x72;
inline constexpr int F4 = 0x73;
inline constexpr int F5 = 0x74;
inline constexpr int OemPlus = 0xBB;   // "=" and "+"
inline constexpr int OemMinus = 0xBD;  // "-"
}  // namespace vk

namespace modifier {
inline constexpr int Ctrl = 1;
inline constexpr int Shift = 2;
inline constexpr int Alt = 4;
}  // namespace modifier

// The virtual-key code of a toolkit key value (an X keysym); 0 when it has none.
int VirtualKeyFromKeysym(unsigned keysym);

// The code that KeyPressed passes: keypad digits and keypad - . / read as
// the main keyboard's keys.
int KeyPressedCode(int virtualKey);

}  // namespace qinvara
