#!/usr/bin/env node
// The browser build against the same window written by hand (bench/web/peer.html over the
// same model in WebAssembly), both served from 127.0.0.1 and opened in headless chromium in
// alternating rounds, each in a fresh browser context (nothing cached). Timed inside the
// page, the same way for both:
//   load:  from navigation start to the frame after the first one that shows the whole
//          window (the web font in, the board painted, the model loaded);
//   click: from the Run button's pointerdown to the frame after the first one that shows the
//          new board (the median of the round's clicks).
// Prints the median of the per-round ratios with their quartiles, the medians of the times,
// and the transferred (gzip -9) size of each page's WebAssembly and JavaScript, and appends
// them to bench/results-history.md.
// With --before, a second build of the program's page (an earlier tree's) is measured in the
// same rounds, in the same alternation, so that a change is judged under the same load.
// Usage: bench/compare_web.mjs [--rounds N] [--clicks N] [--page FOLDER] [--before FOLDER]
//                              [--peer FOLDER] [--stats COMMAND]
// (after the web preset's build; FOLDER is the program's page, build-web/web by default, and
// the hand-written page's, build-web/bench/web; COMMAND is bench's round_stats, from
// build-bench/ or build/ by default)
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { cpus, loadavg } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, serve } from "../tests/app/browser.mjs";
import { roundStats } from "./round_stats.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : process.argv[at + 1];
};
const rounds = Number(option("--rounds", 15)), clicks = Number(option("--clicks", 20));

// Counts frames and notes in which frame the board canvas was last put: one put inside a
// frame's callbacks shows in that frame, one outside in the next.
const harness = () => {
  const h = (window.__bench = { frame: 0, inFrame: false, putFrame: null, load: null,
    start: null, clicks: [] });
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((t) => {
    h.inFrame = true;
    try { callback(t); } finally { h.inFrame = false; }
  });
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    h.putFrame = h.inFrame ? h.frame : h.frame + 1;
  };
  addEventListener("pointerdown", (e) => { h.start = e.timeStamp; h.putFrame = null; }, true);
  const tick = () => {
    h.frame++;
    raf(tick);
    const shown = h.putFrame !== null && h.frame > h.putFrame;
    if (h.load === null && shown && document.fonts.status === "loaded" &&
        document.getElementById("ButtonRun") && window.Module && Module.calledRun) {
      h.load = performance.now();
    }
    if (h.start !== null && shown) {
      h.clicks.push(performance.now() - h.start);
      h.start = null;
    }
  };
  raf(tick);
};

// Every median and quartile comes from bench's one rule, the round_stats command.
const { median, compare } = roundStats(option("--stats"));

// A new browser context makes headless chromium start the renderers of its own pages (the
// omnibox popup's), which take the processor for about a second here. A user's browser has
// done that long before they open a page, so each page is opened once the browser has
// settled.
const settle = () => new Promise((done) => setTimeout(done, 2000));

async function measure(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.evaluateOnNewDocument(harness);
  await settle();
  await page.goto(url);
  await page.waitForFunction(() => window.__bench.load !== null);
  const load = await page.evaluate(() => window.__bench.load);
  await page.click("#ButtonReset");
  await page.waitForFunction(() => window.__bench.clicks.length === 1);
  for (let i = 0; i < clicks; ++i) {
    await page.click("#ButtonRun");
    await page.waitForFunction((n) => window.__bench.clicks.length === n, {}, i + 2);
  }
  const times = await page.evaluate(() => window.__bench.clicks.slice(1));
  const board = await page.$eval("#PaintBox1", (c) =>
    Array.from(c.getContext("2d").getImageData(0, 0, 350, 350).data).join(","));
  await context.close();
  return { load, click: median(times), board };
}

const gzip = (files) => files.reduce((n, f) => n + gzipSync(readFileSync(f), { level: 9 }).length, 0);
const web = option("--page", join(root, "build-web/web")), before = option("--before", null);
const peerFolder = option("--peer", join(root, "build-web/bench/web"));
const pageBytes = (folder) => gzip([join(folder, "Deterrence.js"), join(folder, "Deterrence.wasm")]);
const programBytes = pageBytes(web);
const peerBytes = gzip(["peer_model.js", "peer_model.wasm", "peer.js"].map((f) => join(peerFolder, f)));

const servers = { program: await serve(web), peer: await serve(peerFolder) };
if (before) servers.before = await serve(before);
const urls = { program: servers.program.url, peer: servers.peer.url + "peer.html",
  before: before && servers.before.url };
const chromium = await launch();
const perRound = { load: [], click: [], beforeLoad: [], beforeClick: [] };
for (let round = 0; round < rounds; ++round) {
  const pages = before ? ["program", "peer", "before"] : ["program", "peer"];
  // Each page first, between and last in turn.
  const order = pages.map((_, i) => pages[(i + round) % pages.length]);
  if (!before && round % 2) order.reverse();
  const result = {};
  for (const who of order) result[who] = await measure(chromium.browser, urls[who]);
  for (const who of pages) {
    if (result[who].board !== result.peer.board) throw new Error(`${who} and the peer show different boards`);
  }
  for (const what of ["load", "click"]) {
    perRound[what].push([result.program[what], result.peer[what]]);
    if (before) perRound["before" + what[0].toUpperCase() + what.slice(1)].push([result.before[what], result.peer[what]]);
  }
}
await chromium.close();
for (const server of Object.values(servers)) await server.close();

// Printed, and appended to the results file (bench/record).
const out = [];
out.push(`machine: ${cpus().length} cores, load average ${loadavg().map((x) => x.toFixed(2)).join(" ")}; ` +
  `${rounds} rounds, ${clicks} clicks each` + (before ? `; "before" is ${before}` : ""));
out.push("| figure | program / peer (median) | quartiles | program | peer |");
out.push("|---|---|---|---|---|");
const figures = [["load", "load to first complete frame"], ["click", "Run click to painted frame"]];
if (before) figures.push(["beforeLoad", "before: load to first complete frame"], ["beforeClick", "before: Run click to painted frame"]);
for (const [what, label] of figures) {
  const [program, peer, ratio, q1, q3] = compare(perRound[what]);
  out.push(`| ${label} | ${ratio.toFixed(3)} | ${q1.toFixed(3)} – ${q3.toFixed(3)} | ` +
    `${program.toFixed(1)} ms | ${peer.toFixed(1)} ms |`);
}
out.push(`| WebAssembly + JavaScript, gzip -9 | ${(programBytes / peerBytes).toFixed(2)} | | ` +
  `${(programBytes / 1024).toFixed(1)} kB | ${(peerBytes / 1024).toFixed(1)} kB |`);
if (before) {
  const beforeBytes = pageBytes(before);
  out.push(`| before: WebAssembly + JavaScript, gzip -9 | ${(beforeBytes / peerBytes).toFixed(2)} | | ` +
    `${(beforeBytes / 1024).toFixed(1)} kB | ${(peerBytes / 1024).toFixed(1)} kB |`);
}
execFileSync(join(root, "bench/record"), ["bench/compare_web.mjs"],
  { input: out.join("\n") + "\n", stdio: ["pipe", "inherit", "inherit"] });
