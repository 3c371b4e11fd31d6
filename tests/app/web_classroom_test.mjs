// The classroom page around the window, as a teacher and students meet it: served on
// 127.0.0.1 and opened in headless chromium at projector, screen and phone sizes (with
// touch), clicked, tapped, typed into, printed; what it shows read back from the page.
// Usage: node web_classroom_test.mjs <page folder> <version>
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { inflateSync } from "node:zlib";
import { captureDownloads, chromiumOnly, clipboardText, inFirefox, insertText, newPage, open, serve,
  useBrowser } from "./browser.mjs";

const [pageFolder, version] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const workedBoard = readFileSync(join(here, "worked-board.png")).toString("base64");
// deterrence-batch --periods 6, without --seed (checked against the program by batch_tests).
const batchFirstRun = readFileSync(join(here, "batch-first-run.csv"), "utf8");

const site = useBrowser(pageFolder);  // site.url, site.browser

// Opens the page (with the address's query) at a size, and waits until the page has heard
// from the program.
async function openAt(query = "", viewport = { width: 800, height: 600 }) {
  const page = await open(site.browser, site.url + query);
  await page.setViewport(viewport);
  await page.waitForFunction(() => document.getElementById("number-min").textContent !== "–");
  await page.evaluate(() => new Promise(requestAnimationFrame));
  return page;
}

// The history's chart once deterrence-batch (in the page's Web Worker) has drawn the last
// history the page sent it: the box is no longer busy.
// Its image decoded and laid out, so that nothing below it moves any more (a click on what is
// below waits for this).
const chartShown = async (page) => {
  await page.waitForSelector("#chart:not([aria-busy]) img");
  await page.$eval("#chart img", (image) => image.decode());
  await page.evaluate(() => new Promise(requestAnimationFrame));
};
// The history's chart as the page shows it: an image whose data: address holds the program's
// SVG, never markup in the page. Resolves to the SVG's text.
const chartText = async (page) => {
  await chartShown(page);
  return page.$eval("#chart img", (image) =>
    decodeURIComponent(image.src.slice(image.src.indexOf(",") + 1)));
};

const frame = (page) => page.evaluate(() => new Promise(requestAnimationFrame));

// What the board's description says: "100 probationers: 62 violated, 5 of them caught;
// chances of violating from 5 to 99 percent; ..." (or "none", or "all N").
function described(text) {
  const m = /^100 probationers: (none|\d+) violated(?:, (none|\d+) of them caught)?; chances of violating (?:all (-?\d+)|from (-?\d+) to (-?\d+)) percent/.exec(text);
  assert.ok(m, text);
  const n = (s) => (s === undefined || s === "none" ? 0 : Number(s));
  return { violated: n(m[1]), caught: n(m[2]), least: Number(m[3] ?? m[4]), most: Number(m[3] ?? m[5]) };
}
const description = (page) => page.$eval("#PaintBox1", (c) => c.getAttribute("aria-description"));
const numbers = (page) => page.evaluate(() => Object.fromEntries(
  ["period", "violated", "caught", "chances", "min", "max"].map((k) =>
    [k, document.getElementById("number-" + k).textContent])));
const settings = (page) => page.evaluate(() => ({
  min: document.getElementById("TrackBarMinProb").value,
  max: document.getElementById("TrackBarMaxProb").value,
  officers: document.getElementById("EditNumberOfOfficers").value,
  caught: document.getElementById("EditCaughtProbChange").value,
  notcaught: document.getElementById("EditNotCaughtProbChange").value,
}));

// The last blob the page handed to a download (captureDownloads), as text or as base64.
async function lastDownload(page, how) {
  await page.waitForFunction(() => window.__downloads.length > 0);
  return page.evaluate(async (how) => {
    const blob = window.__downloads.pop();
    if (how === "text") return blob.text();
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = "";
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  }, how);
}

// The number of pages of a PDF: its page objects, in the file's text and in its compressed
// streams (Firefox writes them in object streams).
function pdfPages(pdf) {
  const texts = [pdf.toString("latin1")];
  for (const m of texts[0].matchAll(/stream\r?\n/g)) {
    const start = m.index + m[0].length, end = texts[0].indexOf("endstream", start);
    try {
      texts.push(inflateSync(pdf.subarray(start, end)).toString("latin1"));
    } catch {
      // not a compressed stream, or not of objects
    }
  }
  return texts.join("\n").match(/\/Type\s*\/Page(?![s\w])/g)?.length ?? 0;
}

// A PNG's pixels, hashed, and the set of its colours.
function decodePng(page, base64) {
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const colours = new Set();
    for (let i = 0; i < pixels.length; i += 4) colours.add(pixels.slice(i, i + 4).join(","));
    const digest = await crypto.subtle.digest("SHA-256", pixels);
    return { width: image.width, height: image.height, colours: [...colours].sort(),
      sha: Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("") };
  }, base64);
}

describe("the classroom page", () => {
  test("a heading, the model in a paragraph, the three steps, landmarks and the footer", async () => {
    const page = await openAt();
    assert.deepEqual(page.errors, []);
    // The headings as the accessibility tree gives them (Chromium's DevTools protocol alone
    // reads it: in Firefox, as the markup gives them).
    let headings;
    if (inFirefox) {
      headings = await page.$$eval("h1, h2, h3, h4, h5, h6", (hs) => hs.map((h) =>
        ({ name: h.textContent.trim(), level: Number(h.tagName[1]) })));
    } else {
      const tree = await page.accessibility.snapshot({ interestingOnly: true });
      const nodes = [];
      (function walk(n) { nodes.push(n); (n.children || []).forEach(walk); })(tree);
      headings = nodes.filter((n) => n.role === "heading");
    }
    assert.deepEqual([headings[0].name, headings[0].level], ["Deterrence", 1]);
    assert.ok(headings.some((h) => h.name === "Key to the board"), "a key");
    assert.ok(headings.some((h) => h.name === "History since the last Reset"), "a history");
    const landmarks = await page.evaluate(() => ["header", "main", "footer"].map((tag) =>
      document.querySelectorAll(tag).length));
    assert.deepEqual(landmarks, [1, 1, 1]);
    assert.match(await page.$eval("#page-head p", (p) => p.textContent), /probation officers/);
    const steps = await page.$$eval("#steps li", (items) => items.map((li) => li.textContent));
    assert.equal(steps.length, 3);
    assert.match(steps[0], /Set the range/);
    assert.match(steps[1], /^Reset/);
    assert.match(steps[2], /^Run/);
    const footer = await page.$eval("footer", (f) => f.textContent.replace(/\s+/g, " "));
    assert.match(footer, new RegExp(`Deterrence ${version.replace(/\./g, "\\.")} `));
    assert.match(footer, /Apache License 2\.0/);
    await page.close();
  });

  test("the window shows while the page's style sheet is held back, and stays put once it is in", async () => {
    // The sheet is answered only after the window has been seen: a sheet the first frame
    // waits for would keep the window from showing at all.
    let release;
    const held = new Promise((done) => { release = done; });
    const slow = await serve(pageFolder, {
      before: (request) => (request.url.startsWith("/classroom.css") ? held : undefined),
    });
    const page = await newPage(site.browser);
    try {
      await page.setViewport({ width: 800, height: 600 });
      await page.goto(slow.url, { waitUntil: "domcontentloaded" });
      await page.waitForFunction(() => document.querySelector(".vcl-form:not([hidden]) #PaintBox1"));
      await frame(page);
      const place = () => page.$eval("#PaintBox1", (c) => {
        const box = c.getBoundingClientRect();
        return [box.left, box.top, box.width, box.height];
      });
      const bigType = () => page.$eval("#number-period", (d) => getComputedStyle(d).fontSize);
      const early = await place();
      assert.notEqual(await bigType(), "30px", "the sheet is not in yet");
      release();
      await page.waitForFunction(() => document.getElementById("number-min").textContent !== "–");
      await frame(page);
      assert.equal(await bigType(), "30px", "the numbers in large type once the sheet is in");
      assert.deepEqual(await place(), early);
    } finally {
      release();
      await page.close();
      await slow.close();
    }
  });

  test("the heading joins the page with the window's first frame, and where the program cannot start", async () => {
    // The program is answered only once the page has been seen without it.
    let release;
    const held = new Promise((done) => { release = done; });
    const slow = await serve(pageFolder, {
      before: (request) => (request.url.startsWith("/Deterrence.wasm") ? held : undefined),
    });
    const heading = (page) => page.$eval("#page-head", (h) => getComputedStyle(h).display);
    const context = await site.browser.createBrowserContext();
    try {
      const page = await newPage(context);
      await page.setViewport({ width: 800, height: 600 });
      await page.goto(slow.url, { waitUntil: "domcontentloaded" });
      await frame(page);
      assert.equal(await heading(page), "none", "not on the page before the window");
      release();
      // In the first frame that shows the window, the heading is there above it, and the
      // window stays where that frame showed it.
      const first = await (await page.waitForFunction(() => {
        if (!document.querySelector(".vcl-form:not([hidden])")) return false;
        const board = document.getElementById("PaintBox1").getBoundingClientRect();
        return { heading: getComputedStyle(document.getElementById("page-head")).display,
          board: [board.left, board.top] };
      }, { polling: "raf" })).jsonValue();
      assert.equal(first.heading, "block");
      await page.waitForFunction(() => document.getElementById("number-min").textContent !== "–");
      await frame(page);
      assert.deepEqual(await page.$eval("#PaintBox1", (c) => {
        const board = c.getBoundingClientRect();
        return [board.left, board.top];
      }), first.board);

      // A program that cannot start, and the folder opened from a disk: the heading shows
      // beside the line that says why.
      const damaged = await serve(pageFolder, {
        body: (path) => (path === "/Deterrence.wasm" ? "not a module" : undefined),
      });
      const broken = await newPage(context);
      await broken.goto(damaged.url);
      await broken.waitForSelector("#no-program");
      assert.equal(await heading(broken), "block");
      await damaged.close();
      const disk = await newPage(context);
      await disk.goto(pathToFileURL(join(pageFolder, "index.html")).href);
      await disk.waitForSelector("#served-only");
      assert.equal(await heading(disk), "block");
    } finally {
      release();
      await context.close();
      await slow.close();
    }
  });

  test("the key shows the board's own reds and its two discs", async () => {
    // A population all of one probability shows that red in every cell.
    for (const p of [0, 50, 100]) {
      const page = await openAt(`?min=${p}&max=${p}`);
      await page.click("#ButtonReset");
      await frame(page);
      const [cell, swatch] = await page.evaluate((p) => {
        const c = document.getElementById("PaintBox1").getContext("2d");
        const cell = Array.from(c.getImageData(17, 17, 1, 1).data.slice(0, 3));
        const swatch = getComputedStyle(document.querySelectorAll("#key-shades .shade")[p / 10])
          .backgroundColor;
        return [cell, swatch];
      }, p);
      assert.equal(swatch, `rgb(${cell.join(", ")})`, `probability ${p}`);
      await page.close();
    }
    const page = await openAt();
    const centres = await page.evaluate(() => ["key-plain", "key-violated", "key-caught"].map((id) =>
      Array.from(document.getElementById(id).getContext("2d").getImageData(17, 17, 1, 1).data)));
    assert.deepEqual(centres.slice(1), [[255, 255, 255, 255], [0, 0, 0, 255]]);
    assert.equal(centres[0][1], 0);  // a red square
    assert.equal(await page.$$eval("#key-shades .shade", (s) => s.length), 11);
    await page.close();
  });

  test("Tab leaves the window's last control for the page and Shift+Tab comes back", async () => {
    const page = await openAt();
    await page.focus("#EditNumberOfOfficers");
    await page.keyboard.press("Tab");
    const outside = await page.evaluate(() => ({
      inWindow: !!document.activeElement.closest(".vcl-form"),
      inPage: document.activeElement !== document.body,
    }));
    assert.deepEqual(outside, { inWindow: false, inPage: true });
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await page.evaluate(() => document.activeElement.id), "EditNumberOfOfficers");
    // Inside, the window keeps its own order.
    await page.focus("#EditCaughtProbChange");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "EditNotCaughtProbChange");
    await page.close();
  });

  test("the numbers are the board's description after Reset and each Run, announced once", async () => {
    const page = await openAt();
    for (let period = 0; period <= 4; ++period) {
      await page.click(period ? "#ButtonRun" : "#ButtonReset");
      const facts = described(await description(page));
      const shown = await numbers(page);
      assert.deepEqual(shown, {
        period: String(period), violated: String(facts.violated), caught: String(facts.caught),
        chances: facts.least === facts.most ? `${facts.least} %` : `${facts.least}–${facts.most} %`,
        min: "5", max: "95",
      }, `period ${period}`);
      const text = await page.waitForFunction((n) => {
        const t = document.getElementById("announcement").textContent;
        return t.startsWith(n ? `Period ${n}: ` : "Reset: ") && t;
      }, {}, period);
      assert.equal(await text.jsonValue(),
        `${period ? `Period ${period}` : "Reset"}: ${await description(page)}.`);
    }
    const region = await page.$eval("#announcement", (e) =>
      [e.getAttribute("role"), e.getAttribute("aria-live"), e.textContent]);
    assert.deepEqual(region.slice(0, 2), ["status", "polite"]);
    // A track bar's keys move its number, and announce nothing: every text the region takes
    // from here on is recorded, and the next Run's announcement, which comes after anything
    // the keys could have set off, is the only one.
    await page.evaluate(() => {
      window.__announced = [];
      new MutationObserver(() => {
        const t = document.getElementById("announcement").textContent;
        if (t) window.__announced.push(t);
      }).observe(document.getElementById("announcement"), { childList: true, characterData: true,
        subtree: true });
    });
    await page.focus("#TrackBarMinProb");
    for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowRight");
    await page.keyboard.press("PageDown");
    await page.waitForFunction(() => document.getElementById("number-min").textContent === "10");
    await page.click("#ButtonRun");
    await page.waitForFunction(() => window.__announced.length > 0);
    assert.deepEqual(await page.evaluate(() => window.__announced),
      [`Period 5: ${await description(page)}.`]);
    await page.close();
  });

  test("the chart and the table grow by a period per Run; Reset starts a new history", async () => {
    const page = await openAt();
    await page.click("#ButtonReset");
    assert.equal(await page.$eval("#chart", (c) => c.childElementCount), 0);
    const played = [];
    for (let period = 1; period <= 5; ++period) {
      await page.click("#ButtonRun");
      const f = described(await description(page));
      // Each row with the settings its period was played with.
      played.push([String(period), String(f.violated), String(f.caught), "5", "95", "5", "10", "5"]);
      const rows = await page.$$eval("#history-rows tr", (trs) =>
        trs.map((tr) => Array.from(tr.children, (c) => c.textContent)));
      assert.deepEqual(rows, played, `period ${period}`);
    }
    // deterrence-batch's plot: a violated and a caught panel, a point per period, higher
    // values higher up, in its first colour.
    // The column heads are the window's own labels.
    assert.deepEqual(await page.$$eval("#history-table thead th", (ths) => ths.map((t) => t.textContent)),
      ["Period", "Violated", "Caught", "Minimum Violation Probability", "Maximum Violation Probability",
        "Number Of Probation Officers", "Percent Point Change If Caught",
        "Percent Point Change if Not Caught"]);
    const chart = await page.evaluate((drawing) => {
      const svg = new DOMParser().parseFromString(drawing, "image/svg+xml").documentElement;
      const points = (cls) => svg.querySelector(`g.series g.${cls} path.mean`).getAttribute("d")
        .slice(1).split("L").map((p) => p.split(" ").map(Number));
      const text = (sel) => Array.from(svg.querySelectorAll(sel), (t) => t.textContent);
      return { violated: points("violated"), caught: points("caught"),
        stroke: svg.querySelector("path.mean").getAttribute("stroke"),
        xticks: text("text.xtick"), titles: text("g.axes > text").filter((t) => !/^\d/.test(t)) };
    }, await chartText(page));
    assert.equal(await page.$$eval("#chart svg", (s) => s.length), 0);
    assert.match(await page.$eval("#chart img", (i) => i.alt), /^Violated and caught in each period since the last Reset\. /);
    assert.equal(chart.stroke, "#0072B2");
    assert.deepEqual(chart.xticks, ["1", "2", "3", "4", "5", "1", "2", "3", "4", "5"]);
    assert.deepEqual(chart.titles, ["Violated", "Period", "Probationers (of 100)", "Caught",
      "Period", "Probationers (of 100)"]);
    for (const [panel, column] of [["violated", 1], ["caught", 2]]) {
      const ys = chart[panel].map((p) => p[1]);
      assert.equal(ys.length, 5);
      for (let i = 0; i < 5; ++i) {
        for (let j = 0; j < 5; ++j) {
          const a = Number(played[i][column]), b = Number(played[j][column]);
          assert.equal(Math.sign(ys[j] - ys[i]), Math.sign(a - b), `${panel} ${i} ${j}`);
        }
      }
    }
    await page.click("#ButtonReset");
    assert.equal(await page.$$eval("#history-rows tr", (trs) => trs.length), 0);
    assert.equal(await page.$eval("#chart", (c) => c.childElementCount), 0);
    await page.click("#ButtonRun");
    assert.deepEqual(await page.$$eval("#history-rows th", (ths) => ths.map((t) => t.textContent)),
      ["1"]);
    await page.close();
  });

  test("Download CSV gives deterrence-batch's rows, each with the settings it was played with", async () => {
    const page = await openAt();
    await captureDownloads(page);
    await page.click("#ButtonReset");
    for (let i = 0; i < 6; ++i) await page.click("#ButtonRun");
    await page.click("#download-csv");
    assert.equal(await lastDownload(page, "text"), batchFirstRun);
    // Two officers for the seventh period: its row says so, the six before are unchanged.
    await page.$eval("#EditNumberOfOfficers", (e) => e.select());
    await page.keyboard.sendCharacter("2");
    await page.click("#ButtonRun");
    await page.click("#download-csv");
    const lines = (await lastDownload(page, "text")).split("\n");
    assert.equal(lines.slice(0, 7).join("\n") + "\n", batchFirstRun);
    assert.match(lines[7], /^0,5,95,2,10,5,0,7,/);
    // A new history after Reset: the next run, its periods from 1.
    await page.click("#ButtonReset");
    await page.click("#ButtonRun");
    await page.click("#download-csv");
    const next = (await lastDownload(page, "text")).split("\n");
    assert.equal(next.length, 3);
    assert.match(next[1], /^1,5,95,2,10,5,0,1,/);
    await page.close();
  });

  test("Download board gives a PNG of the board's exact pixels", async () => {
    const page = await openAt("", { width: 1024, height: 768 });  // shown scaled: the PNG is not
    await captureDownloads(page);
    await page.click("#ButtonReset");
    await page.click("#ButtonRun");
    await chartShown(page);
    await page.click("#download-png");
    const png = await lastDownload(page, "base64");
    const [got, golden] = [await decodePng(page, png), await decodePng(page, workedBoard)];
    assert.deepEqual({ ...got, colours: 0 }, { ...golden, colours: 0 });
    await page.close();
  });

  test("on a projector and a wide screen the window fills the screen, its board crisp", async () => {
    for (const [width, height] of [[1024, 768], [1920, 1080], [1280, 720]]) {
      const page = await openAt("", { width, height });
      await captureDownloads(page);
      await page.click("#ButtonReset");
      await page.click("#ButtonRun");
      await chartShown(page);
      await frame(page);
      const form = await page.$eval(".vcl-form", (f) => f.getBoundingClientRect().toJSON());
      const label = `${width} x ${height}`;
      assert.ok(form.width >= 0.8 * width || form.height >= 0.8 * height,
        `${label}: ${form.width} x ${form.height}`);
      assert.ok(form.left >= 0 && form.right <= width && form.bottom <= height, label);
      // The numbers are beside it, on the screen too.
      const numbersBox = await page.$eval("#numbers", (n) => n.getBoundingClientRect().toJSON());
      assert.ok(numbersBox.left >= form.right && numbersBox.bottom <= height, label);
      // No blur and no uneven pixels: the board on screen has no colour the board itself
      // lacks, and covers as many device pixels as its box.
      await page.click("#download-png");
      const exact = await decodePng(page, await lastDownload(page, "base64"));
      await page.evaluate(() => scrollTo(0, 0));  // (the click brought the button into view)
      await frame(page);
      const box = await (await page.$("#PaintBox1")).boundingBox();
      const [left, top] = [Math.ceil(box.x), Math.ceil(box.y)];
      const shot = await page.screenshot({ clip: { x: left, y: top,
        width: Math.floor(box.x + box.width) - left, height: Math.floor(box.y + box.height) - top },
        encoding: "base64" });
      const screen = await decodePng(page, shot);
      assert.deepEqual(screen.colours.filter((c) => !exact.colours.includes(c)), [], label);
      const canvas = await page.$eval("#PaintBox1", (c) => [c.width, c.height]);
      assert.deepEqual(canvas, [Math.round(box.width), Math.round(box.height)], label);
      await page.close();
    }
  });

  test("on a phone, upright and on its side, the window fits the width and takes taps", async () => {
    for (const [width, height] of [[390, 844], [844, 390]]) {
      const label = `${width} x ${height}`;
      const page = await openAt("", { width, height, deviceScaleFactor: 3, isMobile: true,
        hasTouch: true });
      const fit = await page.evaluate(() => ({
        sideways: document.documentElement.scrollWidth - document.documentElement.clientWidth,
        scrollX, form: document.querySelector(".vcl-form").getBoundingClientRect().toJSON() }));
      assert.equal(fit.sideways, 0, label);
      assert.equal(fit.scrollX, 0, label);
      assert.ok(fit.form.left >= 0 && fit.form.right <= width, `${label}: ${fit.form.right}`);
      const centre = async (id) => {
        await page.$eval(`#${id}`, (e) => e.scrollIntoView({ block: "center" }));
        const b = await (await page.$(`#${id}`)).boundingBox();
        return [b.x + b.width / 2, b.y + b.height / 2, b];
      };
      await page.touchscreen.tap(...(await centre("ButtonReset")).slice(0, 2));
      await page.touchscreen.tap(...(await centre("ButtonRun")).slice(0, 2));
      await page.waitForFunction(() => document.getElementById("number-period").textContent === "1");
      assert.match(await description(page), /^100 probationers: \d+ violated/, label);
      // A drag of the first track bar's thumb to three quarters of its length.
      const [, y, bar] = await centre("TrackBarMinProb");
      const thumb = bar.x + bar.width * (5 / 100);
      const touch = await page.touchscreen.touchStart(thumb, y);
      for (let i = 1; i <= 5; ++i) await touch.move(thumb + (bar.width * 0.7) * i / 5, y);
      await touch.end();
      const moved = Number(await page.$eval("#TrackBarMinProb", (e) => e.value));
      assert.ok(moved >= 65 && moved <= 85, `${label}: ${moved}`);
      await page.waitForFunction((v) => document.getElementById("number-min").textContent === v,
        {}, String(moved));
      await page.close();
    }
  });

  test("settings in the link set the controls at start; a bad field fails on Run only", async () => {
    const page = await openAt("?min=20&max=30&officers=%24A&caught=7&notcaught=03");
    assert.deepEqual(await settings(page),
      { min: "20", max: "30", officers: "$A", caught: "7", notcaught: "03" });
    await captureDownloads(page);
    await page.click("#ButtonReset");
    const facts = described(await description(page));
    assert.ok(facts.least >= 20 && facts.most <= 30, JSON.stringify(facts));
    await page.click("#ButtonRun");
    await page.click("#download-csv");
    assert.match((await lastDownload(page, "text")).split("\n")[1], /^0,20,30,10,7,3,0,1,/);
    await page.close();

    // Any subset; the rest as the window has them.
    const some = await openAt("?max=60&caught=abc");
    assert.deepEqual(await settings(some),
      { min: "5", max: "60", officers: "5", caught: "abc", notcaught: "05" });
    assert.equal(await some.$("dialog[open]"), null);
    await some.click("#ButtonReset");
    const before = await description(some);
    await some.click("#ButtonRun");
    await some.waitForSelector("dialog[open]");
    assert.equal(await some.$eval("dialog[open] .vcl-error-message", (m) => m.textContent),
      "'\u2068abc\u2069' is not a valid integer value.");  // (the text isolated)
    await some.click("dialog[open] button");
    assert.equal(await description(some), before);
    assert.equal((await numbers(some)).period, "0");
    await some.close();

    // Without parameters, as the window starts; the link holds the settings it shows.
    const plain = await openAt();
    assert.deepEqual(await settings(plain),
      { min: "5", max: "95", officers: "5", caught: "10", notcaught: "05" });
    assert.equal(await plain.$eval("#link", (a) => a.href),
      site.url + "?min=5&max=95&officers=5&caught=10&notcaught=05");
    await plain.close();
  });

  test("Copy link copies the current settings, which the link opens with", async () => {
    const context = await site.browser.createBrowserContext();
    if (!inFirefox) {
      await context.overridePermissions(site.url.replace(/\/$/, ""),
        ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    }
    const page = await newPage(context);
    await page.setViewport({ width: 800, height: 600 });
    await page.goto(site.url);
    await page.waitForFunction(() => document.getElementById("number-min").textContent !== "–");
    await page.focus("#TrackBarMaxProb");
    await page.keyboard.press("Home");
    await page.$eval("#EditCaughtProbChange", (e) => e.select());
    await insertText(page, "-3 &x");
    // Scrolled to first, as a user would see it: the sections above it are drawn only once
    // in view, and drawn, they move it.
    await page.$eval("#copy-link", (e) => e.scrollIntoView());
    await frame(page);
    await page.click("#copy-link");
    await page.waitForFunction(() => document.getElementById("link-status").textContent);
    const copied = await clipboardText(page);
    assert.equal(copied, site.url + "?min=5&max=0&officers=5&caught=-3+%26x&notcaught=05");
    await page.goto(copied);
    await page.waitForFunction(() => document.getElementById("number-min").textContent !== "–");
    assert.deepEqual(await settings(page),
      { min: "5", max: "0", officers: "5", caught: "-3 &x", notcaught: "05" });
    await context.close();
  });

  test("printed, the window, the numbers and the chart fill one page", async () => {
    const page = await openAt("", { width: 1280, height: 800 });
    await page.click("#ButtonReset");
    for (let i = 0; i < 3; ++i) await page.click("#ButtonRun");
    await chartShown(page);
    // What the printed page shows (Chromium alone lets a test switch the live page to print
    // media; Firefox prints with it all the same).
    if (!inFirefox) {
      await page.emulateMediaType("print");
      const shown = await page.evaluate(() => ["window-frame", "numbers", "chart", "steps", "share"]
        .map((id) => document.getElementById(id).getClientRects().length > 0));
      assert.deepEqual(shown, [true, true, true, false, false]);
    }
    for (const format of ["A4", "Letter"]) {
      assert.equal(pdfPages(Buffer.from(await page.pdf({ format }))), 1, format);
    }
    await page.close();
  });
});

// Types text into one of the window's fields, in place of what it holds.
async function typeInto(page, id, text) {
  await page.$eval(`#${id}`, (e) => e.select());
  await insertText(page, text);
}

describe("the history in a lesson", () => {
  test("a change of settings is marked on the chart, and the table gives each period's settings", async () => {
    const page = await openAt("", { width: 1366, height: 768 });
    await page.click("#ButtonReset");
    for (let i = 0; i < 3; ++i) await page.click("#ButtonRun");
    await typeInto(page, "EditNumberOfOfficers", "40");
    for (let i = 0; i < 3; ++i) await page.click("#ButtonRun");
    const officers = await page.$$eval("#history-rows tr", (trs) => trs.map((tr) => tr.children[5].textContent));
    assert.deepEqual(officers, ["5", "5", "5", "40", "40", "40"]);
    const chart = await page.evaluate((text) => {
      const svg = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
      return {
      legend: svg.querySelector("g.series").getAttribute("data-label"),
      spans: Array.from(svg.querySelectorAll("g.span"), (g) =>
        [g.getAttribute("data-first"), g.getAttribute("data-label"), !!g.querySelector("line"),
          g.querySelector("text")?.textContent]),
      // Where each panel's boundary stands against the points of periods 3 and 4.
      between: Array.from(svg.querySelectorAll("g.span line"), (line, panel) => {
        const cls = panel ? "caught" : "violated";
        const xs = svg.querySelector(`g.${cls} path.mean`).getAttribute("d").slice(1).split("L")
          .map((p) => Number(p.split(" ")[0]));
        const x = Number(line.getAttribute("x1"));
        return xs[2] < x && x < xs[3];
      }),
    };
    }, await chartText(page));
    // The image's text names the change too.
    assert.match(await page.$eval("#chart img", (i) => i.alt),
      /; the settings changed: from period 1: officers 5; from period 4: officers 40\./);
    // The legend claims only what held all along; each span is labelled with its settings.
    assert.equal(chart.legend, "min 5, max 95, caught change 10, not caught change 5");
    const spans = [["1", "from period 1: officers 5", false, "from period 1: officers 5"],
      ["4", "from period 4: officers 40", true, "from period 4: officers 40"]];
    assert.deepEqual(chart.spans, [...spans, ...spans]);
    assert.deepEqual(chart.between, [true, true]);
    // Reset: one span again, and no boundary.
    await page.click("#ButtonReset");
    await page.click("#ButtonRun");
    assert.doesNotMatch(await chartText(page), /class="span"/);
    await page.close();
  });
});

describe("the projector view", () => {
  // The boxes of the window, the numbers and the chart, and what else the page shows.
  const layout = async (page) => {
    await chartShown(page);
    return page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect().toJSON();
      return {
        form: box(document.querySelector(".vcl-form")), numbers: box(document.getElementById("numbers")),
        chart: box(document.querySelector("#chart img")),
        scroll: [document.documentElement.scrollWidth - innerWidth, document.documentElement.scrollHeight - innerHeight],
        hidden: ["page-head", "steps", "key", "history-table", "share"].filter((id) =>
          document.getElementById(id).getClientRects().length === 0),
        present: document.documentElement.classList.contains("present"),
        pressed: document.getElementById("present").getAttribute("aria-pressed"),
        view: new URLSearchParams(location.search).get("view"),
      };
    });
  };
  const inside = (b, width, height) => b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height;
  const apart = (a, b) => a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;

  test("?view=present shows the window, the numbers and the chart on one screen at projector sizes", async () => {
    for (const [width, height] of [[1024, 768], [1366, 768], [1920, 1080]]) {
      const label = `${width} x ${height}`;
      const page = await openAt("?view=present&officers=7", { width, height });
      await page.click("#ButtonReset");
      for (let i = 0; i < 4; ++i) await page.click("#ButtonRun");
      await frame(page);
      const l = await layout(page);
      assert.equal(l.present, true, label);
      for (const part of ["form", "numbers", "chart"]) {
        assert.ok(inside(l[part], width, height), `${label}: ${part} ${JSON.stringify(l[part])}`);
      }
      assert.ok(apart(l.form, l.numbers) && apart(l.form, l.chart) && apart(l.numbers, l.chart), label);
      assert.deepEqual(l.scroll, [0, 0], label);
      assert.deepEqual(l.hidden, ["page-head", "steps", "key", "history-table", "share"], label);
      // The chart as large as the room beside the window allows, and the window not small.
      assert.ok(l.chart.width >= 0.4 * width, `${label}: chart ${l.chart.width}`);
      assert.ok(l.form.width >= 0.45 * width, `${label}: window ${l.form.width}`);
      // The window's settings and the link keep to the settings.
      assert.equal(await page.$eval("#EditNumberOfOfficers", (e) => e.value), "7");
      assert.equal(new URL(await page.$eval("#link", (a) => a.href)).searchParams.get("view"), null);
      await page.close();
    }
  });

  test("the Present button enters the view and Escape returns, the window's settings kept", async () => {
    const page = await openAt("", { width: 1366, height: 768 });
    await page.click("#ButtonReset");
    await page.click("#ButtonRun");
    const before = await layout(page);
    assert.equal(before.present, false);
    assert.ok(before.chart.top > 768, "the chart below the fold outside the view");
    await page.click("#present");
    await frame(page);
    const shown = await layout(page);
    assert.deepEqual([shown.present, shown.pressed, shown.view], [true, "true", "present"]);
    assert.ok(inside(shown.chart, 1366, 768) && inside(shown.numbers, 1366, 768));
    // Escape while the window's error box is open closes the box only.
    await typeInto(page, "EditNumberOfOfficers", "x");
    await page.click("#ButtonRun");
    await page.waitForSelector("dialog[open]");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.querySelector("dialog[open]"));
    assert.equal((await layout(page)).present, true);
    await page.keyboard.press("Escape");
    await frame(page);
    const back = await layout(page);
    assert.deepEqual([back.present, back.pressed, back.view], [false, "false", null]);
    assert.deepEqual(back.form, before.form);
    assert.equal(await page.$eval("#EditNumberOfOfficers", (e) => e.value), "x");
    await page.close();
  });
});

describe("the window's error box", () => {
  test("is scaled with the window, as one piece, and stays on the screen", async () => {
    for (const [width, height] of [[800, 600], [1366, 768], [1920, 1080]]) {
      const label = `${width} x ${height}`;
      const page = await openAt("?officers=abc", { width, height });
      await page.click("#ButtonRun");
      await page.waitForSelector("dialog[open]");
      const scales = await page.evaluate(() => {
        const form = document.querySelector(".vcl-form"), box = document.querySelector("dialog[open]");
        const message = box.querySelector(".vcl-error-message");
        const b = box.getBoundingClientRect();
        return { window: form.getBoundingClientRect().width / form.offsetWidth,
          box: b.width / box.offsetWidth, text: message.getBoundingClientRect().height / message.offsetHeight,
          inside: b.left >= 0 && b.top >= 0 && b.right <= innerWidth && b.bottom <= innerHeight };
      });
      assert.ok(Math.abs(scales.box - scales.window) < 0.01, `${label}: ${JSON.stringify(scales)}`);
      assert.ok(Math.abs(scales.text - scales.window) < 0.01, `${label}: ${JSON.stringify(scales)}`);
      assert.ok(scales.inside, label);
      if (width === 1920) assert.ok(scales.window > 2, label);
      await page.close();
    }
  });
});

describe("on a phone", () => {
  const phone = (width, height) => ({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });

  test("large Reset and Run beside the window press the window's own buttons", { skip: chromiumOnly("touch") }, async () => {
    for (const [width, height] of [[390, 844], [844, 390]]) {
      const label = `${width} x ${height}`;
      const page = await openAt("", phone(width, height));
      const boxes = await page.evaluate(() => ["phone-reset", "phone-run", "ButtonReset", "ButtonRun"]
        .map((id) => document.getElementById(id).getBoundingClientRect().toJSON()));
      for (const b of boxes.slice(0, 2)) assert.ok(b.width >= 44 && b.height >= 44, `${label}: ${JSON.stringify(b)}`);
      const form = await page.$eval(".vcl-form", (f) => f.getBoundingClientRect().toJSON());
      for (const b of boxes.slice(0, 2)) {
        assert.ok(b.right <= width && b.left >= 0, label);
        assert.ok(b.top >= form.bottom || b.left >= form.right, `${label}: beside the window`);
      }
      // Pressed, they are the window's own clicks: the board's description and the history.
      const tap = async (id) => {
        await page.$eval(`#${id}`, (e) => e.scrollIntoView({ block: "center" }));
        const b = await (await page.$(`#${id}`)).boundingBox();
        await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
      };
      await tap("phone-reset");
      await page.waitForFunction(() => document.getElementById("number-period").textContent === "0");
      await tap("phone-run");
      await tap("phone-run");
      await page.waitForFunction(() => document.getElementById("number-period").textContent === "2");
      assert.equal(await page.$$eval("#history-rows tr", (r) => r.length), 2);
      assert.equal(described(await description(page)).violated,
        Number(await page.$eval("#number-violated", (e) => e.textContent)), label);
      // On its side, the heading's paragraph folds away for the window's height.
      const paragraph = await page.$eval("#page-head p", (p) => p.getClientRects().length > 0);
      assert.equal(paragraph, width < height, label);
      await page.close();
    }
    // Not on a large screen, where the window's own are large enough.
    const desk = await openAt("", { width: 1366, height: 768 });
    assert.equal(await desk.$eval("#phone-buttons", (e) => e.getClientRects().length), 0);
    await desk.close();
  });

  test("the chart's text is at least 11 CSS pixels, and the page does not scroll sideways", { skip: chromiumOnly("a phone's screen") }, async () => {
    const page = await openAt("", phone(390, 844));
    await page.click("#ButtonReset");
    for (let i = 0; i < 3; ++i) await page.click("#ButtonRun");
    await typeInto(page, "EditNumberOfOfficers", "9");
    await page.click("#ButtonRun");
    const text = await chartText(page);
    await page.$eval("#chart", (e) => e.scrollIntoView());
    await frame(page);
    const sizes = await page.evaluate((text) => {
      const svg = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
      const shown = document.querySelector("#chart img").getBoundingClientRect().width;
      const scale = shown / Number(svg.getAttribute("width"));
      return Array.from(svg.querySelectorAll("text"), (t) =>
        Number(t.getAttribute("font-size") || t.closest("[font-size]").getAttribute("font-size")) * scale);
    }, text);
    assert.ok(sizes.length > 20);
    assert.ok(Math.min(...sizes) >= 11, `smallest ${Math.min(...sizes)}`);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth), 0);
    await page.close();
  });
});

describe("for a screen reader", () => {
  test("every section has its name and its contents in the accessibility tree, unscrolled", { skip: chromiumOnly("the accessibility tree") }, async () => {
    const page = await openAt();
    await page.waitForSelector("#experiments");
    const sections = { numbers: "The board now", share: "Share these settings", steps: "How to play",
      key: "Key to the board", history: "History since the last Reset", experiments: "Experiments" };
    for (const [id, name] of Object.entries(sections)) {
      const tree = await page.accessibility.snapshot({ root: await page.$(`#${id}`), interestingOnly: false });
      assert.equal(tree?.role, "region", id);
      assert.equal(tree.name, name, id);
      const names = [];
      (function walk(n) { if (n.name) names.push(n.name); (n.children || []).forEach(walk); })(tree);
      // Its heading and more than its heading.
      assert.ok(names.includes(name) && names.length > 2, `${id}: ${names.join(" | ")}`);
    }
    // The link to share sits by the window, before the steps.
    assert.equal(await page.evaluate(() => document.getElementById("share")
      .compareDocumentPosition(document.getElementById("steps")) & Node.DOCUMENT_POSITION_FOLLOWING), 4);
    // The key says what its shades mean, where all can read it.
    assert.match(await page.$eval("#key-caption", (p) => p.textContent), /chance of\s+violating, in percent/);
    await page.close();
  });
});
