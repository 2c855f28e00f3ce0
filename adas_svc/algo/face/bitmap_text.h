#pragma once

#include <opencv2/core/mat.hpp>
#include <string>

namespace zq::rpc {

/// Draws GB2312 text in white into a grey image, with its top-left corner at (x, y). The glyphs
/// come from the two bitmap fonts of the model directory; one that cannot be read leaves a gap.
void putTextToImage(cv::Mat& image, int x, int y, const std::string& text);

/// Draws the 8 x 16 glyph at byte `offset` of the ASCII font, doubled to 16 x 32.
void PaintSAscii(cv::Mat& image, int x, int y, unsigned long offset);

/// Draws the 24 x 24 glyph at byte `offset` of the Chinese font, in bold.
void PaintSChinese(cv::Mat& image, int x, int y, unsigned long offset);

}  // namespace zq::rpc
