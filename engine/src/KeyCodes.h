#pragma once

// Key codes (key-matrix row in the high nibble, column in the low nibble) and the
// calculator character codes the stand-in calculator works with.
#include <cstdint>

namespace jorn {

namespace key {
constexpr uint8_t Up = 0x29, Down = 0x38, Left = 0x39, Right = 0x28;
constexpr uint8_t F1 = 0x7A, F2 = 0x6A, F3 = 0x5A, F4 = 0x4A, F5 = 0x3A, F6 = 0x2A;
constexpr uint8_t Shift = 0x79, Optn = 0x69, Vars = 0x59, Menu = 0x49;
constexpr uint8_t Alpha = 0x78, Square = 0x68, Power = 0x58, Exit = 0x48;
constexpr uint8_t XThetaT = 0x77, Log = 0x67, Ln = 0x57, Sin = 0x47, Cos = 0x37, Tan = 0x27;
constexpr uint8_t Fraction = 0x76, FtoD = 0x66, OpenParen = 0x56, CloseParen = 0x46, Comma = 0x36, Sto = 0x26;
constexpr uint8_t D7 = 0x75, D8 = 0x65, D9 = 0x55, Del = 0x45, AcOn = 0x11;
constexpr uint8_t D4 = 0x74, D5 = 0x64, D6 = 0x54, Times = 0x44, Divide = 0x34;
constexpr uint8_t D1 = 0x73, D2 = 0x63, D3 = 0x53, Plus = 0x43, Minus = 0x33;
constexpr uint8_t D0 = 0x72, Point = 0x62, Exp = 0x52, Negative = 0x42, Exe = 0x32;
// Pseudo keys: they exist only in key logs.
constexpr uint8_t CapScreen = 0x6C, CapAns = 0x7C, Pause = 0xF7;
} // namespace key

// The 50 keys of the key pad.
inline constexpr uint8_t kKeyPad[50] = {
    key::Up,       key::Down, key::Left,      key::Right,      key::F1,    key::F2,   key::F3,    key::F4,
    key::F5,       key::F6,   key::Shift,     key::Optn,       key::Vars,  key::Menu, key::Alpha, key::Square,
    key::Power,    key::Exit, key::XThetaT,   key::Log,        key::Ln,    key::Sin,  key::Cos,   key::Tan,
    key::Fraction, key::FtoD, key::OpenParen, key::CloseParen, key::Comma, key::Sto,  key::D7,    key::D8,
    key::D9,       key::Del,  key::AcOn,      key::D4,         key::D5,    key::D6,   key::Times, key::Divide,
    key::D1,       key::D2,   key::D3,        key::Plus,       key::Minus, key::D0,   key::Point, key::Exp,
    key::Negative, key::Exe,
};

inline bool IsKeyPadKey(uint8_t code)
{
    for (uint8_t k : kKeyPad)
        if (k == code)
            return true;
    return false;
}

// Calculator character codes (one byte, or lead byte * 256 + second byte).
namespace code {
constexpr uint16_t Exp = 0x0F;   // the exponent mark
constexpr uint16_t Store = 0x0E; // assignment arrow
constexpr uint16_t Cr = 0x0D;
constexpr uint16_t Lf = 0x0A;
constexpr uint16_t Tab = 0x09;
constexpr uint16_t Sin = 0x81, Cos = 0x82, Tan = 0x83, Ln = 0x85, Log = 0x95;
constexpr uint16_t Negative = 0x87; // (-)
constexpr uint16_t Plus = 0x89, Minus = 0x99, Times = 0xA9, Divide = 0xB9, Power = 0xA8;
constexpr uint16_t Square = 0x8B;
constexpr uint16_t Ans = 0xC0;
constexpr uint16_t CellSum = 0x7FE9;
} // namespace code

// Lead bytes of two-byte codes.
inline bool IsLeadByte(uint8_t b)
{
    return b == 0x7F || b == 0xE5 || b == 0xE6 || b == 0xE7 || b == 0xF7 || b == 0xF9;
}

} // namespace jorn
