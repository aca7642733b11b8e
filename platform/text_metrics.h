#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

/// Measures of a font in whole pixels, for laying text out before it is drawn. With the canvas font (fully
/// hinted, no kerning) every advance is a whole pixel, so a text's width is what the surface draws.
class TextMetrics {
  public:
    explicit TextMetrics(const QFont& font) : m_metrics(font) {}

    /// The distance the pen moves over the text.
    int Advance(const QString& text) const { return m_metrics.horizontalAdvance(text); }
    /// From the top of a text cell to the baseline.
    int Ascent() const { return m_metrics.ascent(); }
    /// The height of a capital letter or a digit above the baseline.
    int CapHeight() const { return m_metrics.capHeight(); }
    /// A text cell's height: ascent and descent.
    int Height() const { return m_metrics.height(); }
    /// The text cut to at most `width` pixels, with an ellipsis where it was cut.
    QString Elided(const QString& text, int width) const {
        return m_metrics.elidedText(text, Qt::ElideRight, width);
    }

  private:
    QFontMetrics m_metrics;
};
