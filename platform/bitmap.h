#pragma once

#include <QImage>
#include <string>

/// A bitmap that starts empty and is filled from a Windows BMP file. Freed by its destructor.
class TBitmap {
  public:
    /// Loads a Windows BMP file; a relative path is resolved against the process's current directory.
    /// A zero-length file leaves the bitmap empty. Throws EFOpenError (file cannot be opened),
    /// EInvalidGraphic (not a bitmap, or one this platform cannot read) or EReadError (cut short).
    /// On an error the bitmap stays empty.
    void LoadFromFile(const std::string& path);

    bool Empty() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    /// The pixels, opaque, in QImage::Format_RGB32; null while empty.
    const QImage& Image() const { return m_image; }
    /// The path as given to the last LoadFromFile that succeeded; empty otherwise.
    const std::string& FileName() const { return m_fileName; }

  private:
    QImage m_image;
    std::string m_fileName;
};
