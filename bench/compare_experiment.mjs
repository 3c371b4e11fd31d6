#!/usr/bin/env node
// The page's experiments against the native program: deterrence-batch compiled to
// WebAssembly and run in the page's Web Worker (the Experiments section of build-web/web/),
// against build-bench's deterrence-batch with the same options and --threads 1, with its best
// period kernel and with DETERRENCE_KERNEL=portable (the kernel the browser build also uses,
// with WebAssembly SIMD). One thread each; both write their CSV, its metadata and the chart
// (the page into the worker's in-memory files, the native program into a temporary folder).
//
// Each sweep is opened in its own page as a link hands it out (?experiment=...), and run once
// untimed: that compiles the worker's WebAssembly, and its downloaded CSV must equal the
// native program's byte for byte, or nothing is timed. Then rounds alternate the three
// (each round starting with the next one). On the page two times are taken:
//   worker: the program's run inside the worker (its main, from the sweep to the last file
//           closed), timed with the worker's performance.now(): what the native process does;
//   click:  from the click on Run experiment to the "Done" status, timed in the page: the
//           check of the settings, the run, the files handed to the page and shown.
// The native program is timed from its start to its exit (wall clock).
// Prints, per sweep, the medians of the per-round ratios page / native and page / native
// portable with their quartiles, the medians of the times, and the load at the start and the
// end, and appends them to bench/results-history.md.
// Usage: bench/compare_experiment.mjs [--rounds N] [--sweep OPTIONS]... [--page FOLDER]
//        [--native PROGRAM] [--stats COMMAND]
// (after the web preset's build and the bench preset's deterrence-batch and round_stats;
// FOLDER is the page, build-web/web by default; PROGRAM build-bench/batch/deterrence-batch)
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { cpus, loadavg, tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, open, serve } from "../tests/app/browser.mjs";
import { roundStats } from "./round_stats.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : process.argv[at + 1];
};
const rounds = Number(option("--rounds", 7));
const web = option("--page", join(root, "build-web/web"));
const program = option("--native", join(root, "build-bench/batch/deterrence-batch"));
const { median, compare } = roundStats(option("--stats"));

// Sweeps of about 0.3 to 1.5 s natively on one thread: per-run rows of every period, the last
// period's rows, and one summary row per configuration. --sweep OPTIONS (one or more, each
// written in the order the page writes its command line) replaces them.
const given = process.argv.flatMap((a, i) => a === "--sweep" ? [process.argv[i + 1]] : []);
const sweeps = given.length ? given.map((text) => ["sweep", text]) : [
  ["per-run rows", "--officers 0:20 --periods 20 --repeats 1500 --seed 7"],
  ["--record last", "--officers 0:20 --periods 50 --repeats 4000 --seed 7 --record last"],
  ["--summary --aggregate", "--officers 0:20 --caught-change 5,10 --periods 50 --repeats 2000 " +
    "--seed 7 --summary --aggregate"],
];
// What the page adds to the options: its files (its command line shows them).
const pageFiles = ["--output", "experiment.csv", "--plot", "experiment.svg"];

const folder = mkdtempSync(join(tmpdir(), "deterrence-experiment-"));
const portable = { ...process.env, DETERRENCE_KERNEL: "portable" };
// One native run; resolves to its wall-clock milliseconds.
function native(args, env = process.env) {
  const start = process.hrtime.bigint();
  const run = spawnSync(program, [...args, "--threads", "1", ...pageFiles],
    { cwd: folder, env, stdio: ["ignore", "ignore", "pipe"], encoding: "utf8" });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0) throw new Error(`deterrence-batch ${args.join(" ")}: ${run.stderr}`);
  return ms;
}
const kernel = (env) => execFileSync(program, ["--version"], { env, encoding: "utf8" })
  .split("\n").find((l) => l.startsWith("period kernel")) ?? "?";

// In the page: the click on Run experiment and the "Done" status, timed; the downloads kept.
const pageHarness = () => {
  const h = (window.__bench = { clicked: null, done: null, downloads: [] });
  document.getElementById("run-experiment").addEventListener("click", () => {
    h.clicked = performance.now();
    h.done = null;
  }, true);
  const status = document.getElementById("experiment-status");
  new MutationObserver(() => {
    if (h.done === null && status.textContent.startsWith("Done")) h.done = performance.now();
  }).observe(status, { childList: true, characterData: true, subtree: true });
  const make = URL.createObjectURL;
  URL.createObjectURL = (blob) => { h.downloads.push(blob); return make(blob); };
};
// In the worker: the program's main timed. pre.js calls Module.callMain for each run.
const workerHarness = () => {
  const runs = (self.__bench = []);
  const main = Module.callMain;
  Module.callMain = (args) => {
    const start = performance.now();
    try { return main(args); } finally { runs.push(performance.now() - start); }
  };
};

async function runOnce(page) {
  await page.evaluate(() => { window.__bench.done = null; });
  await page.click("#run-experiment");
  await page.waitForFunction(() => window.__bench.done !== null &&
    !document.getElementById("run-experiment").disabled, { timeout: 300000, polling: 50 });
  const { clicked, done } = await page.evaluate(() => window.__bench);
  return done - clicked;
}
// The page's CSV, through its Download CSV button, as a Buffer.
async function downloadedCsv(page) {
  const size = await page.evaluate(async () => {
    const h = window.__bench;
    h.downloads.length = 0;
    document.getElementById("download-experiment-csv").click();
    h.csv = new Uint8Array(await h.downloads.pop().arrayBuffer());
    return h.csv.length;
  });
  const parts = [];
  for (let at = 0; at < size; at += 1 << 22) {
    parts.push(Buffer.from(await page.evaluate((from, to) => {
      const bytes = window.__bench.csv.subarray(from, to);
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    }, at, Math.min(size, at + (1 << 22))), "base64"));
  }
  await page.evaluate(() => { delete window.__bench.csv; });
  return Buffer.concat(parts);
}

const loadAtStart = loadavg();
const server = await serve(web);
const chromium = await launch();
const table = [];
try {
  for (const [name, text] of sweeps) {
    const args = text.split(" ");
    native(args);
    const expected = readFileSync(join(folder, "experiment.csv"));
    native(args, portable);
    if (!readFileSync(join(folder, "experiment.csv")).equals(expected)) {
      throw new Error(`${name}: the portable kernel's CSV differs from the best kernel's`);
    }
    // Each sweep in a context of its own: a page its service worker answers is cross-origin
    // isolated, and runs the program on threads; this compares one thread with one.
    const context = await chromium.browser.createBrowserContext();
    const page = await open(context, `${server.url}?experiment=${encodeURIComponent(text)}`);
    // The experiments join the page after the window's first frame.
    await page.waitForFunction(() => document.getElementById("command-line")?.value);
    await page.evaluate(pageHarness);
    const shown = await page.$eval("#command-line", (box) => box.value);
    const command = ["deterrence-batch", ...args, ...pageFiles].join(" ");
    if (shown !== command) throw new Error(`${name}: the page shows ${shown}, not ${command}`);
    await runOnce(page);  // compiles and starts the worker
    const csv = await downloadedCsv(page);
    if (!csv.equals(expected)) {
      throw new Error(`${name}: the page's CSV (${csv.length} bytes) differs from ` +
        `deterrence-batch's (${expected.length} bytes)`);
    }
    const workers = page.workers();
    if (workers.length !== 1) throw new Error(`${name}: ${workers.length} workers on the page`);
    await workers[0].evaluate(workerHarness);

    const times = { worker: [], click: [], native: [], portable: [] };
    const subjects = {
      page: async () => {
        times.click.push(await runOnce(page));
        const runs = await workers[0].evaluate(() => self.__bench);
        if (runs.length !== times.click.length) throw new Error(`${name}: the worker's run was not timed`);
        times.worker.push(runs.at(-1));
      },
      native: async () => { times.native.push(native(args)); },
      portable: async () => { times.portable.push(native(args, portable)); },
    };
    const order = Object.keys(subjects);
    for (let round = 0; round < rounds; ++round) {
      for (let i = 0; i < order.length; ++i) await subjects[order[(round + i) % order.length]]();
    }
    await context.close();
    const pairs = (a, b) => times[a].map((t, i) => [t, times[b][i]]);
    table.push({ name, text, bytes: expected.length, times,
      rows: ["worker", "click"].map((what) => ({ what,
        native: compare(pairs(what, "native")), portable: compare(pairs(what, "portable")) })) });
  }
} finally {
  await chromium.close();
  await server.close();
  rmSync(folder, { recursive: true, force: true });
}

// Printed, and appended to the results file (bench/record).
const size = (bytes) => bytes >= 1e6 ? `${(bytes / 1e6).toFixed(1)} MB` :
  `${(bytes / 1e3).toFixed(1)} kB`;
const load = (l) => l.map((x) => x.toFixed(2)).join(" ");
const ratio = ([, , r, q1, q3]) => `${r.toFixed(2)} (${q1.toFixed(2)} – ${q3.toFixed(2)})`;
const out = [];
out.push(`machine: ${cpus().length} cores, load average ${load(loadAtStart)} at the start, ` +
  `${load(loadavg())} at the end; ${rounds} rounds; native: ${kernel(process.env)}, ` +
  `with DETERRENCE_KERNEL=portable: ${kernel(portable)}`);
out.push("| sweep | page time | page / native (quartiles) | page / native portable (quartiles) " +
  "| page | native | native portable |");
out.push("|---|---|---|---|---|---|---|");
for (const sweep of table) {
  for (const row of sweep.rows) {
    out.push(`| ${sweep.name}: ${sweep.text} (${size(sweep.bytes)} of CSV) | ` +
      `${row.what === "worker" ? "the worker's run" : "click to Done"} | ` +
      `${ratio(row.native)} | ${ratio(row.portable)} | ` +
      `${(median(sweep.times[row.what]) / 1000).toFixed(3)} s | ` +
      `${(median(sweep.times.native) / 1000).toFixed(3)} s | ` +
      `${(median(sweep.times.portable) / 1000).toFixed(3)} s |`);
  }
}
out.push("Targets: page / native ≤ 2, page / native portable ≤ 1.5 (the worker's run); " +
  "each sweep's CSV from the page equal to the native one, byte for byte.");
execFileSync(join(root, "bench/record"), ["bench/compare_experiment.mjs"],
  { input: out.join("\n") + "\n", stdio: ["pipe", "inherit", "inherit"] });
