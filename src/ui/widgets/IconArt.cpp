/*
 * Holds the icon drawings as SVG text constants, which IconFactory parses into drawables and then
 * recolours by exact colour. A shape painted in the tint colour of its icon follows the tint,
 * while shapes in other colours, such as outlines and darker shades, keep theirs. The header has
 * to be included here because its extern declarations give these const pointers external linkage;
 * without them each would be local to this source file.
 */
#include "ui/widgets/IconArt.h"

// Outlines are #1A1A1A, not black, so that tinting an icon black or white never touches them.
namespace IconArt
{
// Only the page body has the tint colour #3FA9F5. The folded corner is #2D86C6, so it stays dark
// blue whatever the tint.
const char* const bluePage = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="33" height="33" viewBox="0 0 33 33">
<path d="M6 2.5H21L27.5 9V30.5H6Z" fill="#3FA9F5" stroke="#1A1A1A" stroke-width="1.2"/>
<path d="M21 2.5V9H27.5Z" fill="#2D86C6" stroke="#1A1A1A" stroke-width="1.2" stroke-linejoin="round"/>
</svg>)svg";

// The page fills just x 300 to 510 and y 140 to 460 of the 800 x 600 view box, leaving wide empty
// margins. The white of the cross is the colour createGreenPageIcon names to be kept apart from
// the tint.
const char* const greenPage = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="800" height="600" viewBox="0 0 800 600">
<path d="M300 140H445L510 205V460H300Z" fill="#009B05" stroke="#1A1A1A" stroke-width="8"/>
<path d="M445 140V205H510Z" fill="#00700A" stroke="#1A1A1A" stroke-width="8" stroke-linejoin="round"/>
<path d="M345 250L465 390M465 250L345 390" fill="none" stroke="#FFFFFF" stroke-width="28" stroke-linecap="round"/>
</svg>)svg";

// The front flap carries the tint colour; the back panel is darker and keeps its own colour, so
// the two stay distinguishable.
const char* const openFolder = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="33" height="33" viewBox="0 0 33 33">
<path d="M3 7H12L14.5 9.5H27V14H3Z" fill="#2D86C6" stroke="#1A1A1A" stroke-width="1.2"/>
<path d="M3 28L7.5 14H31L26.5 28Z" fill="#3FA9F5" stroke="#1A1A1A" stroke-width="1.2" stroke-linejoin="round"/>
</svg>)svg";

// One body in the tint colour, with a line at y 12 marking the lid.
const char* const folder = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="33" height="33" viewBox="0 0 33 33">
<path d="M3 6.5H12.5L15.5 9.5H30V28H3Z" fill="#3FA9F5" stroke="#1A1A1A" stroke-width="1.2" stroke-linejoin="round"/>
<path d="M3 12H30" fill="none" stroke="#1A1A1A" stroke-width="1"/>
</svg>)svg";

// Three bars, 4 high and 7 apart, all without an outline, so a tint recolours the whole icon.
const char* const list = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
<rect x="5" y="7" width="22" height="4" rx="1" fill="#3FA9F5"/>
<rect x="5" y="14" width="22" height="4" rx="1" fill="#3FA9F5"/>
<rect x="5" y="21" width="22" height="4" rx="1" fill="#3FA9F5"/>
</svg>)svg";

// The strokes are pure #000000 here, unlike the #1A1A1A outlines, because black is the tint colour
// of this icon.
const char* const popOut = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
<path d="M13 4H4V20H20V11" fill="none" stroke="#000000" stroke-width="2"/>
<path d="M10 14L20 4M14 4H20V10" fill="none" stroke="#000000" stroke-width="2"/>
</svg>)svg";

// Repeats the two paths of popOut inside a group rotated about (12, 12), the centre of the view
// box. A change to one drawing has to be made in the other too.
const char* const popIn = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
<g transform="rotate(180 12 12)">
<path d="M13 4H4V20H20V11" fill="none" stroke="#000000" stroke-width="2"/>
<path d="M10 14L20 4M14 4H20V10" fill="none" stroke="#000000" stroke-width="2"/>
</g>
</svg>)svg";

// The disc takes the tint. The shade and the highlight are black and white at low opacity, so they
// darken or lighten whatever colour lies below.
const char* const circle = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="33" height="33" viewBox="0 0 33 33">
<circle cx="16.5" cy="16.5" r="14.5" fill="#3FA9F5" stroke="#1A1A1A" stroke-width="1"/>
<path d="M5 19Q16.5 34 28 19Q16.5 28 5 19Z" fill="#000000" fill-opacity="0.18"/>
<ellipse cx="13" cy="10.5" rx="6" ry="3.5" fill="#FFFFFF" fill-opacity="0.35"/>
</svg>)svg";

const char* const closeCross = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="10.89" height="10.89" viewBox="0 0 10.89 10.89">
<path d="M1.2 1.2L9.69 9.69M9.69 1.2L1.2 9.69" fill="none" stroke="#FFFFFF" stroke-width="2.2" stroke-linecap="round"/>
</svg>)svg";

// The rectangle leaves a margin of 4 on all sides: 4 + 28 + 4 = 36 and 4 + 12 + 4 = 20.
const char* const emptyBox = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="36" height="20" viewBox="0 0 36 20">
<rect x="4" y="4" width="28" height="12" fill="none" stroke="#000000" stroke-width="1"/>
</svg>)svg";

// The same rectangle as emptyBox, halved by a line at y 10, midway between 4 and 16.
const char* const splitBox = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="36" height="20" viewBox="0 0 36 20">
<rect x="4" y="4" width="28" height="12" fill="none" stroke="#000000" stroke-width="1"/>
<path d="M4 10H32" fill="none" stroke="#000000" stroke-width="1"/>
</svg>)svg";

// The emblem: a row of amber level bars rising under a white arc, with a white base line.
const char* const emblemHead = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="164.027" height="68.591" viewBox="0 0 164.027 68.591">
<defs>
<linearGradient id="amber" x1="0" y1="0" x2="0" y2="1">
<stop offset="0" stop-color="#F7BC60"/><stop offset="1" stop-color="#C98A2E"/>
</linearGradient>
<linearGradient id="white" x1="0" y1="0" x2="1" y2="0">
<stop offset="0" stop-color="#FFFFFF" stop-opacity="0.4"/><stop offset="0.5" stop-color="#FFFFFF"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0.4"/>
</linearGradient>
</defs>
<rect x="0" y="0" width="164.027" height="68.591" rx="8" fill="#000000"/>
)svg";

// Uses the gradients "amber" and "white" defined in emblemHead and closes the svg element opened
// there, so neither part parses alone. Each bar ends at y 58, so a new height needs a matching y,
// as in 44 + 14 or 14 + 44. The arc has its control point at y -6 but rises only to (34 - 12 + 34)
// / 4 = 14, the top of the tallest bar.
const char* const emblemBody = R"svg(<rect x="12" y="44" width="8" height="14" fill="url(#amber)"/>
<rect x="24" y="38" width="8" height="20" fill="url(#amber)"/>
<rect x="36" y="30" width="8" height="28" fill="url(#amber)"/>
<rect x="48" y="24" width="8" height="34" fill="url(#amber)"/>
<rect x="60" y="18" width="8" height="40" fill="url(#amber)"/>
<rect x="72" y="14" width="8" height="44" fill="url(#amber)"/>
<rect x="84" y="18" width="8" height="40" fill="url(#amber)"/>
<rect x="96" y="24" width="8" height="34" fill="url(#amber)"/>
<rect x="108" y="30" width="8" height="28" fill="url(#amber)"/>
<rect x="120" y="36" width="8" height="22" fill="url(#amber)"/>
<rect x="132" y="42" width="8" height="16" fill="url(#amber)"/>
<rect x="144" y="47" width="8" height="11" fill="url(#amber)"/>
<path d="M10 34Q82 -6 154 34" fill="none" stroke="url(#white)" stroke-width="3"/>
<rect x="10" y="60" width="144" height="2.5" fill="#FFFFFF"/>
</svg>)svg";

// Fill and stroke share #FF2200, so a tint recolours the whole triangle and leaves the exclamation
// mark white. The thick stroke with round joins is what rounds the corners.
const char* const warning = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<path d="M24 4L45 42H3Z" fill="#FF2200" stroke="#FF2200" stroke-width="3" stroke-linejoin="round"/>
<rect x="21.5" y="16" width="5" height="15" rx="2" fill="#FFFFFF"/>
<circle cx="24" cy="36" r="2.8" fill="#FFFFFF"/>
</svg>)svg";

// The bar ends lie on the circle: 50 x 0.707 is about 35.4, and 56 - 35.4 = 20.6, 56 + 35.4 =
// 91.4.
const char* const prohibition = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="112" height="112" viewBox="0 0 112 112">
<circle cx="56" cy="56" r="50" fill="none" stroke="#000000" stroke-width="6"/>
<path d="M20.6 91.4L91.4 20.6" fill="none" stroke="#000000" stroke-width="6"/>
</svg>)svg";

// All three shapes use #1E1E1E, the tint createIcon passes for type 4, so they change colour
// together.
const char* const tools = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
<path d="M21 3A6 6 0 0 0 15.5 11L4 22.5A2.5 2.5 0 0 0 7.5 26L19 14.5A6 6 0 0 0 27 9L23.5 12.5L20 12L19.5 8.5L23 5A6 6 0 0 0 21 3Z" fill="#1E1E1E"/>
<path d="M6 4L10 4L17 11L15 13L8 6Z" fill="#1E1E1E"/>
<path d="M17.5 17.5L26 26A2 2 0 0 1 23 29L14.5 20.5Z" fill="#1E1E1E"/>
</svg>)svg";

// A single black stroke, tinted as type 5 of createIcon.
const char* const checkMark = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
<path d="M3 12.5L9 18.5L21 5.5" fill="none" stroke="#000000" stroke-width="3" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";
}
