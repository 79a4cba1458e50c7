// The owner of a font made for the window: deleted when it goes, after the
// controls that use it (the window's members outlive its children).
#pragma once

#include <windows.h>

#include <utility>

namespace ui {

class GdiFont {
public:
    GdiFont() = default;
    explicit GdiFont(HFONT font) : m_font(font) {}
    ~GdiFont() {
        if (m_font != nullptr) DeleteObject(m_font);
    }
    GdiFont(GdiFont&& other) noexcept : m_font(std::exchange(other.m_font, nullptr)) {}
    GdiFont& operator=(GdiFont&& other) noexcept {
        if (this != &other) {
            if (m_font != nullptr) DeleteObject(m_font);
            m_font = std::exchange(other.m_font, nullptr);
        }
        return *this;
    }
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    HFONT Get() const { return m_font; }

private:
    HFONT m_font = nullptr;
};

}  // namespace ui
