// The hand-written page's script: the buttons call the model, the board is drawn into an
// ImageData by the same rules as the program's canvas and put on the canvas in one go.
"use strict";

const board = document.getElementById("PaintBox1");
const context = board.getContext("2d");
const image = context.createImageData(350, 350);
const pixels = new Uint32Array(image.data.buffer);  // A, B, G, R from the high byte down

function rgb(r, g, b) { return (0xFF000000 | (b << 16) | (g << 8) | r) >>> 0; }
const black = rgb(0, 0, 0), white = rgb(255, 255, 255);
pixels.fill(rgb(240, 240, 240));

function span(x1, x2, y, colour) { pixels.fill(colour, y * 350 + x1, y * 350 + x2); }

function rectangle(x1, y1, x2, y2, colour) {
  span(x1, x2, y1, black);
  for (let y = y1 + 1; y < y2 - 1; ++y) {
    span(x1, x2, y, colour);
    pixels[y * 350 + x1] = black;
    pixels[y * 350 + x2 - 1] = black;
  }
  span(x1, x2, y2 - 1, black);
}

// Pixels whose centres lie inside the inscribed ellipse; those with a neighbour outside are
// the outline.
function indent(w, h, j) {
  if (j < 0 || j >= h) return w;
  const dy = Math.abs(2 * j + 1 - h);
  for (let i = 0; 2 * i < w; ++i) {
    const dx = Math.abs(2 * i + 1 - w);
    if (dx * dx * h * h + dy * dy * w * w <= w * w * h * h) return i;
  }
  return w;
}

function ellipse(x1, y1, x2, y2, colour) {
  const w = x2 - x1, h = y2 - y1;
  for (let j = 0; j < h; ++j) {
    const outer = indent(w, h, j);
    if (2 * outer >= w) continue;
    const inner = Math.min(Math.max(outer + 1, indent(w, h, j - 1), indent(w, h, j + 1)), w - outer);
    span(x1 + outer, x1 + inner, y1 + j, black);
    span(x1 + inner, x2 - inner, y1 + j, colour);
    span(x2 - inner, x2 - outer, y1 + j, black);
  }
}

function drawBoard() {
  const probabilities = new Int32Array(Module.HEAP32.buffer, Module._PeerProbabilities(), 100);
  const statuses = new Int32Array(Module.HEAP32.buffer, Module._PeerStatuses(), 100);
  let violated = 0, caught = 0;
  for (let k = 0; k < 100; ++k) {
    const x = 35 * (k % 10), y = 35 * Math.floor(k / 10);
    rectangle(x, y, x + 35, y + 35, rgb((255 - 2 * probabilities[k]) & 255, 0, 0));
    if (statuses[k] >= 1) { ellipse(x + 3, y + 3, x + 32, y + 32, white); ++violated; }
    if (statuses[k] === 2) { ellipse(x + 1, y + 1, x + 34, y + 34, black); ++caught; }
  }
  context.putImageData(image, 0, 0);
  board.setAttribute("aria-description", `100 probationers: ${violated} violated, ${caught} caught`);
}

// Whole numbers as the program reads them: decimal, or hexadecimal after $ or 0x, signed,
// within 32 bits.
function readInteger(field) {
  const text = document.getElementById(field).value;
  const m = /^\s*([-+]?)(?:(\d+)|(?:\$|0x)([0-9a-f]+))$/i.exec(text);
  const value = m && (m[2] !== undefined ? Number(m[2]) : parseInt(m[3], 16)) * (m[1] === "-" ? -1 : 1);
  if (m === null || value < -2147483648 || value > 2147483647) {
    document.getElementById("error-message").textContent = `'${text}' is not a valid integer value.`;
    document.getElementById("error").showModal();
    throw new Error("not a number");
  }
  return value;
}

document.getElementById("ButtonReset").addEventListener("click", () => {
  Module._PeerReset(document.getElementById("TrackBarMinProb").valueAsNumber,
    document.getElementById("TrackBarMaxProb").valueAsNumber);
  drawBoard();
});
document.getElementById("ButtonRun").addEventListener("click", () => {
  const officers = readInteger("EditNumberOfOfficers");
  const caught = readInteger("EditCaughtProbChange");
  const notCaught = readInteger("EditNotCaughtProbChange");
  Module._PeerRun(officers, caught, notCaught);
  drawBoard();
});
context.putImageData(image, 0, 0);
document.getElementById("TrackBarMinProb").focus();
