// Colours as four floats, red, green, blue and alpha, each 0 to 1.
#pragma once

namespace cycfi::elements {

struct color {
   float red = 0;
   float green = 0;
   float blue = 0;
   float alpha = 1;

   // The same colour with another alpha.
   constexpr color opacity(float a) const { return {red, green, blue, a}; }
   // The same colour scaled in brightness (1 keeps it, 0 makes it black).
   constexpr color level(float l) const { return {red * l, green * l, blue * l, alpha}; }
   constexpr bool operator==(color const&) const = default;
};

constexpr color rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }

// From 0..255 byte values, as designers usually give them.
constexpr color rgb8(int r, int g, int b, float a = 1)
{
   return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

}  // namespace cycfi::elements
