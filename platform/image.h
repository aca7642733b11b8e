#pragma once

// platform/: our stand-in for the class library the tool was designed on: picture, canvas, bitmap, colours,
// errors, 8-bit text, image files, painter surfaces. On QtGui and Qt SVG; the rest draws only through it.

#include <memory>

#include "platform/canvas.h"

/// The plot picture: empty until its canvas is first asked for, then a fresh white surface.
class TImage {
  public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 200;

    /// Releases the surface; the next Canvas() starts a fresh one. Nothing of the old canvas survives.
    void ClearPicture() { m_canvas.reset(); }
    bool PictureEmpty() const { return m_canvas == nullptr; }
    /// The canvas, made on first access after a clear: white 200 x 200, black pen, white brush, the
    /// surface font (SurfaceFontFamily(), 11 pixels high), black font colour.
    TCanvas& Canvas();
    /// The pixels of the picture; a null image while the picture is empty.
    QImage Surface() const;
    /// The canvas of this picture reports its later operations to the listener (nullptr: none), the present
    /// canvas as well as every later one.
    void SetListener(TCanvasListener* listener) {
        m_listener = listener;
        if (m_canvas != nullptr) m_canvas->SetListener(listener);
    }

  private:
    std::unique_ptr<TCanvas> m_canvas;
    TCanvasListener* m_listener = nullptr;
};
