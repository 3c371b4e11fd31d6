// Paints the population as a 10 x 10 board of 35-pixel cells.
#pragma once
#include "model/ProbationModel.h"
#include "vcl/Graphics.h"
#include "vcl/SysUtils.h"

constexpr int CellSize = 35;

// The red of a cell: (255 - 2 * probability) mod 256, the low byte of the 32-bit result.
// 0 gives 255 (bright), 100 gives 55 (dark); values outside 0 .. 100 wrap.
constexpr std::uint8_t RedIntensity(std::int32_t probability) {
  return static_cast<std::uint8_t>(255u - 2u * static_cast<std::uint32_t>(probability));
}

// Each cell: a square shaded by its probability, then a white disc for a violator who got
// away, or a black disc (covering the white one) for one who was caught. The pen is left
// as it is, so every shape has the canvas's outline.
void DrawGrid(const TProbationModel& model, TCanvas& canvas);

// What the board shows, in words, for assistive technology: how many violated and were
// caught in the last period, the range of the probabilities, and how to read the shades.
String BoardDescription(const TProbationModel& model);
// The same written into text, whose buffer is reused: no memory is taken once it is large
// enough.
void WriteBoardDescription(const TProbationModel& model, String& text);
