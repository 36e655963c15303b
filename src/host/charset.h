// The characters of the 8x8 font and the two ways texts reach it. The font is the classic
// PC set (code page 437) with the Polish letters of code page Mazovia in their places, so
// a font code is also a character of the lists and titles written on DOS. Names on Linux,
// and texts written there, are UTF-8: such a text is shown with the font's own letter for
// each character wherever the font has one.
//
// A text is read as UTF-8 when all of it is valid UTF-8 (plain ASCII is both); any other
// text is DOS text, one font code a byte. Polish letters of Mazovia are UTF-8 continuation
// bytes and never start a sequence, so DOS titles are not mistaken for UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TextEncoding { Dos, Utf8 };

// The character a font code shows (U+0000 for code 0).
char32_t FontCodeCharacter(uint8_t code);
// The font code that shows the character; false when the font has none.
bool FontCodeOf(char32_t character, uint8_t& code);

// True when every byte belongs to a well-formed UTF-8 sequence.
bool IsUtf8(std::string_view text);
// Utf8 for UTF-8 text (ASCII included), Dos for anything else.
TextEncoding EncodingOf(std::string_view text);

// The text as the font shows it, one code a character: DOS text as it is; UTF-8 text with
// each character's font code, or for a letter the font lacks its base letter (an accented
// Latin letter) or "?".
std::string ScreenText(std::string_view text);
// The text as UTF-8, for the world outside the screen: UTF-8 as it is, DOS text with each
// font code as the character it shows.
std::string Utf8Text(std::string_view text);
// The characters of a text, each as its own bytes (a UTF-8 sequence or one DOS byte).
std::vector<std::string> SplitCharacters(std::string_view text);
size_t CharacterCount(std::string_view text);
// The first count characters of the text.
std::string FirstCharacters(std::string_view text, size_t count);
// A font code as a character of text in the given encoding (a typed key); empty when the
// code shows nothing that encoding can hold.
std::string FontCodeText(uint8_t code, TextEncoding encoding);
// UTF-8 text as font codes, characters the font lacks left out (typed text of a script).
std::vector<uint8_t> Utf8ToFontCodes(std::string_view text);
