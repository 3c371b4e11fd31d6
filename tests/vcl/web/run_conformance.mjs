// Runs the conformance tests against the web widgetset in headless chromium: serves the test
// page's folder on 127.0.0.1, opens it, and delivers the input the adapter (WebAdapter.cpp)
// asks for as the browser delivers the user's (trusted key presses, clicks, typing, a drag
// of the range input, the pointer at rest, a paste from the clipboard), and screenshots of
// the page.
// Prints the tests' output; exits with their status.
// Usage: node run_conformance.mjs <page folder> [GoogleTest options...]
import { inflateSync } from "node:zlib";
import { launch, serve } from "../../app/browser.mjs";

const [folder, ...testArguments] = process.argv.slice(2);

const byId = (page, id) => page.$(`[id=${JSON.stringify(id)}]`);

async function focusAndSelectAll(page, id) {
  await (await byId(page, id)).click();
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("Control");
}

// Holds the range input's thumb: pressed where it stands, moved to where the position should
// be, and if the input shows another, on until it shows the position (a binary search over
// x, as a user watching the value would); still held.
async function dragHold(page, id, position) {
  const input = await byId(page, id);
  const box = await input.boundingBox();
  const y = box.y + box.height / 2;
  const value = () => input.evaluate((e) => e.valueAsNumber);
  const { min, max, now } = await input.evaluate((e) => ({ min: +e.min, max: +e.max, now: e.valueAsNumber }));
  const thumb = 8;  // half the thumb's width: its centre travels between these margins
  const xOf = (v) => box.x + thumb + (box.width - 2 * thumb) * (v - min) / Math.max(1, max - min);
  await page.mouse.move(xOf(now), y);
  await page.mouse.down();
  // Straight to where the position should be: one move, one change, as a user's quick drag.
  await page.mouse.move(xOf(position), y);
  if ((await value()) === position) return;
  let lo = box.x, hi = box.x + box.width;
  while (hi - lo > 0.2) {
    const mid = (lo + hi) / 2;
    await page.mouse.move(mid, y);
    if ((await value()) < position) lo = mid;
    else hi = mid;
  }
  await page.mouse.move(hi, y);
  const reached = await value();
  if (reached !== position) throw new Error(`the drag of ${id} reached ${reached}, not ${position}`);
}

// A drag: the thumb held at the position, then let go there.
async function drag(page, id, position) {
  await dragHold(page, id, position);
  await page.mouse.up();
}

// The pointer comes to rest on the element's centre for as long as the browser waits before
// it shows a title's tooltip.
async function rest(page, id) {
  await (await byId(page, id)).hover();
  await new Promise((done) => setTimeout(done, 600));
}

// A second window in front of the page, then gone; and a box over the form, then gone.
async function coverAndUncover(page, id) {
  const other = await page.browser().newPage();
  await other.setContent("<body style='background:#f0f'>");
  await other.bringToFront();
  await other.close();
  await page.bringToFront();
  await page.evaluate(async (id) => {
    const form = document.getElementById(id).getBoundingClientRect();
    const cover = document.createElement("div");
    cover.style.cssText = `position:fixed;z-index:10;background:#f0f;left:${form.left}px;` +
      `top:${form.top}px;width:${form.width}px;height:${form.height}px`;
    document.body.append(cover);
    await new Promise(requestAnimationFrame);
    await new Promise(requestAnimationFrame);
    cover.remove();
  }, id);
}

// The pixels of an 8-bit RGB or RGBA PNG (a screenshot), row after row, as 0x00BBGGRR.
function decodePng(png) {
  const chunks = [];
  let width = 0, height = 0, channels = 0;
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString("latin1", at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || ![2, 6].includes(data[9]) || data[12] !== 0) throw new Error("unexpected PNG");
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      chunks.push(data);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? rows[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  const pixels = [];
  for (let i = 0; i < rows.length; i += channels) {
    pixels.push(rows[i] | (rows[i + 1] << 8) | (rows[i + 2] << 16));
  }
  return pixels;
}

async function screenPixels(page, { id, width, height }) {
  await page.evaluate(() => new Promise(requestAnimationFrame));
  const box = await (await byId(page, id)).boundingBox();
  const shot = await page.screenshot({
    clip: { x: box.x, y: box.y, width, height }, captureBeyondViewport: false,
  });
  return JSON.stringify(decodePng(Buffer.from(shot)));
}

async function act(page, request) {
  switch (request.op) {
    case "key": {
      // "Shift+Tab": the modifiers held round the last key.
      const keys = request.key.split("+");
      const last = keys.pop();
      for (const modifier of keys) await page.keyboard.down(modifier);
      await page.keyboard.press(last);
      for (const modifier of keys.reverse()) await page.keyboard.up(modifier);
      return;
    }
    case "click":
      return (await byId(page, request.id)).click();
    case "type":
      // A control character has no key that types it: it comes as text put in, as from an
      // input method.
      await focusAndSelectAll(page, request.id);
      for (const c of request.text) {
        if (/[\0-\x1F\x7F]/.test(c)) await page.keyboard.sendCharacter(c);
        else await page.keyboard.type(c);
      }
      return;
    case "paste":
      await page.evaluate((text) => navigator.clipboard.writeText(text), request.text);
      await focusAndSelectAll(page, request.id);
      await page.keyboard.down("Control");
      await page.keyboard.press("KeyV");
      return page.keyboard.up("Control");
    case "drag":
      return drag(page, request.id, request.position);
    case "dragHold":
      return dragHold(page, request.id, request.position);
    case "release":
      return page.mouse.up();
    case "rest":
      return rest(page, request.id);
    case "cover":
      return coverAndUncover(page, request.id);
    case "screenPixels":
      return screenPixels(page, request);
    case "pressOk": {
      await (await page.$("dialog[open] button")).click();
      return page.waitForFunction(() => !document.querySelector("dialog[open]"));
    }
  }
  throw new Error(`no such input: ${request.op}`);
}

const server = await serve(folder);
const chromium = await launch();
let status = 1;
try {
  await chromium.browser.defaultBrowserContext().overridePermissions(
    new URL(server.url).origin, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  const page = await chromium.browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  page.on("console", (m) => (m.type() === "error" ? process.stderr : process.stdout).write(`${m.text()}\n`));
  const finished = new Promise((resolve) => {
    page.on("pageerror", (e) => {
      if (e.name === "ExitStatus" || String(e).startsWith("ExitStatus")) return;  // the end of main
      console.error(`page error: ${e}`);
      resolve(1);
    });
    page.exposeFunction("conformanceExit", resolve);
  });
  await page.exposeFunction("conformanceDriver", async (request) => {
    try {
      return await act(page, JSON.parse(request));
    } catch (e) {
      console.error(`the driver failed at ${request}: ${e.stack}`);
      throw e;
    }
  });
  await page.goto(`${server.url}conformance.html?args=${encodeURIComponent(JSON.stringify(testArguments))}`);
  status = await finished;
} finally {
  await chromium.close();
  await server.close();
}
process.exit(status);
