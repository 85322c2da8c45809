#include "system/Letters.h"

namespace knv {

char16_t WithoutStroke(char16_t c) {
    // Small letters; the folding has made every letter small before this is asked.
    switch (c) {
    case u'\u0142': // l with stroke
        return u'l';
    case u'\u0111': // d with stroke
        return u'd';
    case u'\u00F8': // o with stroke
        return u'o';
    case u'\u0127': // h with stroke
        return u'h';
    case u'\u0167': // t with stroke
        return u't';
    case u'\u0180': // b with stroke
        return u'b';
    case u'\u01E5': // g with stroke
        return u'g';
    case u'\u0268': // i with stroke
        return u'i';
    case u'\u01B6': // z with stroke
        return u'z';
    default:
        return c;
    }
}

} // namespace knv
