// The letters of a code page through ICU: its converter for "windows-<code page>", the
// Alphabetic property, simple case folding and the canonical decomposition.
#include "system/Letters.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <stdexcept>
#include <string>

namespace knv {

// Finds, for the byte values 1 to 255 of a code page, which are letters and what each letter folds
// to. A byte goes through the converter to UTF-16, then through case folding and canonical
// decomposition, and what is left without its marks lands in out. Code page 0 counts as 1252. A
// missing converter or missing normalization data throws std::runtime_error.
TCodePageLetters LettersOfCodePage(unsigned codePage) {
    if (codePage == 0) codePage = 1252;
    UErrorCode status = U_ZERO_ERROR;
    const std::string name = "windows-" + std::to_string(codePage);
    UConverter* cnv = ucnv_open(name.c_str(), &status);
    if (U_FAILURE(status)) throw std::runtime_error("no converter for code page " + name);
    // With ICU's default callback an unassigned byte would become U+FFFD instead of a failure
    // status.
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    if (U_FAILURE(status)) {
        ucnv_close(cnv);
        throw std::runtime_error("no decomposition data");
    }
    TCodePageLetters out;
    for (int b = 1; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        UChar wide[4];
        status = U_ZERO_ERROR;
        ucnv_reset(cnv);
        const int32_t n = ucnv_toUChars(cnv, wide, 4, &byte, 1, &status);
        if (U_FAILURE(status) || n != 1) continue;
        if (!u_isalpha(wide[0])) continue;
        out.letter[static_cast<std::size_t>(b)] = true;
        // "É" folds to "é", which decomposes into "e" and U+0301; the mark is dropped below and
        // "e" goes to WithoutStroke.
        const UChar folded = static_cast<UChar>(u_foldCase(wide[0], U_FOLD_CASE_DEFAULT));
        UChar parts[8];
        status = U_ZERO_ERROR;
        const int32_t m = unorm2_normalize(nfd, &folded, 1, parts, 8, &status);
        if (U_FAILURE(status)) continue;
        std::u16string& f = out.folded[static_cast<std::size_t>(b)];
        for (int32_t k = 0; k < m; ++k)
            if (u_charType(parts[k]) != U_NON_SPACING_MARK)
                f += WithoutStroke(static_cast<char16_t>(parts[k]));
    }
    ucnv_close(cnv);
    return out;
}

} // namespace knv
