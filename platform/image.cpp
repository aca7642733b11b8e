#include "platform/image.h"

TCanvas& TImage::Canvas() {
    if (m_canvas == nullptr) m_canvas = std::make_unique<TCanvas>(kWidth, kHeight, m_listener);
    return *m_canvas;
}

QImage TImage::Surface() const { return m_canvas == nullptr ? QImage() : m_canvas->Surface(); }
