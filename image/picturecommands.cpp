// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/picturecommands.h"

// Carries out the steps that change the whole picture, through the private methods of Picture.
// Inverting and replacing run the same exchange both ways, while a crop keeps the uncropped pixels
// to put back.
InvertCommand::InvertCommand(Picture& picture)
    : HistoryStep(Kind::Invert, QStringLiteral("Invert colours")), m_picture(picture) {}

void InvertCommand::redo() {
    m_picture.invertAll();
}

void InvertCommand::undo() {
    m_picture.invertAll();
}

ReplacePictureCommand::ReplacePictureCommand(Picture& picture, QImage pixels)
    : HistoryStep(Kind::Replace, QStringLiteral("New picture")), m_picture(picture),
      m_pixels(std::move(pixels)), m_newBytes(m_pixels.sizeInBytes()) {}

void ReplacePictureCommand::redo() {
    swap();
}

void ReplacePictureCommand::undo() {
    swap();
}

void ReplacePictureCommand::swap() {
    m_picture.swapContent(m_pixels, m_marks, m_inverted);
}

CropCommand::CropCommand(Picture& picture, const QRect& area)
    : HistoryStep(Kind::Mark, QStringLiteral("Crop")), m_picture(picture), m_area(area),
      m_keptBytes(qint64(area.width()) * area.height() * 4) {}

void CropCommand::redo() {
    // Taken before setPixels() drops the whole picture; the cut below is made from it. For an area
    // starting at (30, 20) the marks move by (-30, -20), and undo() moves them back.
    m_other = m_picture.pixels();
    m_picture.translateMarks(-m_area.topLeft());
    m_picture.setPixels(m_other.copy(m_area));
}

void CropCommand::undo() {
    m_picture.translateMarks(m_area.topLeft());
    m_picture.setPixels(std::exchange(m_other, QImage()));
}
