// The owners of what a paint takes from the system give it back when their scope ends, by an
// exception too: the memory DC and the bitmap are deleted, the bitmap first deselected.
#include <gtest/gtest.h>

#include "toolkit/win32/Gdi.h"

#include <stdexcept>
#include <windows.h>

namespace knv {
namespace {

TEST(GdiOwners, AScopeLeftByAnExceptionGivesItsObjectsBack) {
    struct Case {
        const char* what;
        bool throws;
    };
    const Case cases[] = {{"the scope ends", false}, {"an exception leaves the scope", true}};
    HDC screen = GetDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = nullptr;
        HGDIOBJ bitmap = nullptr, brush = nullptr, before = nullptr;
        try {
            const win32::TMemoryDc mem(screen);
            const win32::TGdiObject bmp(CreateCompatibleBitmap(screen, 8, 8));
            const win32::TGdiObject solid(CreateSolidBrush(RGB(1, 2, 3)));
            dc = mem.Get();
            bitmap = bmp.Get();
            brush = solid.Get();
            before = GetCurrentObject(dc, OBJ_BRUSH);
            const win32::TSelection withBitmap(dc, bitmap), withBrush(dc, brush);
            ASSERT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
            ASSERT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
            ASSERT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
            {
                // A selection ends before its object goes.
                const win32::TSelection other(dc, GetStockObject(WHITE_BRUSH));
            }
            EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
            if (c.throws) throw std::runtime_error("paint failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_NE(before, nullptr);
        EXPECT_EQ(GetObjectType(bitmap), 0u) << "the bitmap is deleted";
        EXPECT_EQ(GetObjectType(brush), 0u) << "the brush is deleted";
        EXPECT_EQ(GetObjectType(dc), 0u) << "the memory DC is deleted";
    }
    ReleaseDC(nullptr, screen);
}

} // namespace
} // namespace knv
