// The page's experiments as a class uses them: a sweep typed into the form or handed out in
// a link, run by deterrence-batch in the page's worker, its CSV, metadata and chart saved;
// bad values; a sweep too large to keep; Stop; the window answering while a sweep runs; a
// pasted command line; the single file opened from a disk. The files are compared with
// tests/app/experiments/, which the program itself writes for the same command lines
// (checked natively by BatchExperimentFiles).
// Usage: node web_experiments_test.mjs <page folder>
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { captureDownloads, insertText, open, steadyClick, useBrowser } from "./browser.mjs";

const [pageFolder] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const table = JSON.parse(readFileSync(join(here, "experiments", "sweeps.json"), "utf8"));
const kept = (name, suffix) => readFileSync(join(here, "experiments", name + suffix), "utf8");
const files = "--output experiment.csv --plot experiment.svg";

// As experiment_fixtures_test.py: without the time each file was made and its threads.
const normalised = (text) => text
  .replace(/(dc:created(?:"|&quot;): (?:"|&quot;))[^"&]*/g, "$1-")
  .replace(/(threads(?:"|&quot;): )\d+/g, "$11");

const site = useBrowser(pageFolder);  // site.url, site.browser

async function openPage(query = "", url = site.url, browser = site.browser) {
  const page = await open(browser, url + query);
  await page.setViewport({ width: 1280, height: 900 });
  // The page's sections join the layout after the window's first frame, the experiments
  // after them: until they have, a click may land where a section is about to be.
  await page.waitForFunction(() => !document.getElementById("page-pending") &&
    document.getElementById("number-min").textContent !== "–" &&
    document.getElementById("run-experiment"));
  await page.evaluate(() => new Promise(requestAnimationFrame));
  await captureDownloads(page);
  return page;
}
const value = (page, id) => page.$eval("#" + id, (e) => e.value);
const text = (page, id) => page.$eval("#" + id, (e) => e.textContent);
const status = (page) => text(page, "experiment-status");
const experimentLink = (options) => "?experiment=" + encodeURIComponent(options.join(" "));

// Clicks Run experiment and waits until the form, busy since the click, is free again.
async function runExperiment(page) {
  await page.evaluate(() => {
    const button = document.getElementById("run-experiment");
    window.__experimentEnded = undefined;
    let busy = false;
    const observer = new MutationObserver(() => {
      if (button.disabled) busy = true;
      else if (busy) {
        observer.disconnect();
        window.__experimentEnded = document.getElementById("experiment-status").textContent;
      }
    });
    observer.observe(button, { attributes: true, attributeFilter: ["disabled"] });
  });
  await steadyClick(page, "#run-experiment");
  await page.waitForFunction(() => window.__experimentEnded !== undefined);
  return page.evaluate(() => window.__experimentEnded);
}
// Clicks into the field and selects all of its text, as a triple click does.
async function selectAll(page, selector) {
  const field = await steadyClick(page, selector);
  await field.evaluate((e) => e.select());
}
// The three files as the downloads give them.
async function downloads(page) {
  for (const id of ["csv", "metadata", "chart"]) await steadyClick(page, "#download-experiment-" + id);
  return page.evaluate(() => Promise.all(window.__downloads.slice(-3).map((b) => b.text())));
}

// Whether "123 bytes" or "4.4 kB" (decimal units, one decimal) tells the byte count.
function sizeTells(text, bytes) {
  const m = /^(\d+) bytes$|^(\d+\.\d) ([kMGT])B$/.exec(text);
  if (!m) return false;
  if (m[1] !== undefined) return Number(m[1]) === bytes;
  const unit = 1000 ** (" kMGT".indexOf(m[3]));
  return Math.abs(Number(m[2]) * unit - bytes) <= 0.05 * unit;
}

describe("experiments on the page", () => {
  test("the form starts as the program does, and writes the command line as it quotes", async () => {
    const page = await openPage();
    assert.equal(await value(page, "command-line"), `deterrence-batch ${files}`);
    const shown = {};
    for (const [id, setting] of [["min", "min"], ["max", "max"], ["officers", "officers"],
      ["caught", "caught-change"], ["notcaught", "not-caught-change"], ["periods", "periods"],
      ["repeats", "repeats"], ["seed", "seed"], ["deterred-at", "deterred-at"]]) {
      shown[setting] = await value(page, "experiment-" + id);
    }
    // What the program took, given no settings at all.
    assert.match(await runExperiment(page), /^Done in /);
    const [, metadata] = await downloads(page);
    const taken = JSON.parse(metadata)["schema:settings"];
    for (const setting of ["min", "max", "officers", "caught-change", "not-caught-change",
      "periods", "repeats"]) {
      assert.equal(shown[setting], String(taken[setting]), setting);
    }
    assert.deepEqual([shown.seed, shown["deterred-at"], taken["deterred-at"],
      JSON.parse(metadata)["schema:seed"].given], ["", "", null, null]);
    // A word the shell would split or read otherwise is quoted in the command line.
    await page.$eval("#command-line", (box) => { box.value = "--seed \"a b'c\" --record 'x;y'"; });
    await steadyClick(page, "#use-command");
    assert.equal(await value(page, "command-line"),
      `deterrence-batch --seed 'a b'\\''c' --record 'x;y' ${files}`);
    await page.close();
  });

  test("each experiment of the table writes the program's own files", async () => {
    for (const sweep of table.sweeps) {
      const page = await openPage(experimentLink(sweep.options));
      try {
        assert.equal(await value(page, "command-line"),
          `deterrence-batch ${sweep.options.join(" ")} ${files}`, sweep.name);
        const done = await runExperiment(page);
        assert.match(done, /^Done in /, sweep.name);
        const [csv, metadata, chart] = await downloads(page);
        assert.equal(csv, kept(sweep.name, ".csv"), sweep.name);
        // The command line shown is the one the program wrote into its metadata, and the
        // CSV's size is told as the program tells sizes.
        assert.equal(await value(page, "command-line"), JSON.parse(metadata)["schema:commandLine"]);
        assert.ok(sizeTells(/: (.*) of CSV\.$/.exec(done)[1], csv.length), done);
        assert.equal(normalised(metadata), kept(sweep.name, ".csv-metadata.json"), sweep.name);
        assert.equal(normalised(chart), kept(sweep.name, ".svg"), sweep.name);
        // The chart on the page is the one saved, shown as an image of the file (named by its
        // title), never as markup in the page.
        const title = /<title>([^<]*)<\/title>/.exec(chart)[1];
        await page.waitForFunction((t) => document.querySelector("#experiment-chart img")?.alt === t,
          {}, title);
        assert.deepEqual(await page.$eval("#experiment-chart img", (image) => image.decode().then(() =>
          [image.src.slice(0, 5), image.naturalWidth > 0])), ["blob:", true]);
        assert.equal(await page.$$eval("#experiments svg", (s) => s.length), 0);
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    }
  });

  test("a sweep typed into the form, and its link, give the same experiment", async () => {
    const sweep = table.sweeps[0];
    const page = await openPage();
    const typed = { "experiment-officers": "0:20:10", "experiment-repeats": "4", "experiment-seed": "3" };
    for (const [id, v] of Object.entries(typed)) {
      await selectAll(page, "#" + id);
      await page.type("#" + id, v);
    }
    assert.equal(await value(page, "command-line"),
      `deterrence-batch ${sweep.options.join(" ")} ${files}`);
    // Run and saved by the buttons' accessible names, as a screen reader finds them.
    await steadyClick(page, "::-p-aria(Run experiment)");
    await page.waitForFunction(() => /^Done in /.test(document.getElementById("experiment-status").textContent));
    const saves = await page.$$("#experiments ::-p-aria(Download CSV)");
    assert.equal(saves.length, 1);
    await saves[0].click();
    const saved = await page.evaluate(() => window.__downloads.at(-1).text());
    assert.equal(saved, kept(sweep.name, ".csv"));
    // The page's address and its link to copy carry the experiment beside the window's
    // settings; opened, the link fills the form alike.
    const link = await page.$eval("#link", (a) => a.href);
    const params = new URL(link).searchParams;
    assert.equal(params.get("experiment"), sweep.options.join(" "));
    assert.equal(params.get("officers"), "5");
    assert.equal(new URL(page.url()).searchParams.get("experiment"), sweep.options.join(" "));
    await page.close();
    const again = await openPage(new URL(link).search);
    for (const [id, v] of Object.entries(typed)) assert.equal(await value(again, id), v, id);
    assert.equal(await value(again, "experiment-min"), "5");
    await again.close();
  });

  test("a bad value shows the program's message beside its field and runs nothing", async () => {
    const page = await openPage();
    for (const c of table.errors) {
      const field = "#" + c.field, was = await value(page, c.field);
      await selectAll(page, field);
      await page.type(field, c.options[1]);
      const result = await runExperiment(page);
      assert.equal(await text(page, c.field + "-error"), c.error, c.field);
      assert.equal(await page.$eval(field, (e) => e.getAttribute("aria-invalid")), "true");
      assert.doesNotMatch(result, /^Done/);
      assert.equal(await page.$eval("#experiment-results", (e) => e.hidden), true);
      assert.equal(await page.evaluate(() => window.__downloads.filter((b) => b.type === "text/csv").length), 0);
      await selectAll(page, field);
      if (was) await page.type(field, was); else await page.keyboard.press("Backspace");
    }
    // Corrected, the error goes and the sweep runs.
    await page.$eval("#command-line", (box) => { box.value = "--officers 3"; });
    await steadyClick(page, "#use-command");
    assert.match(await runExperiment(page), /^Done in /);
    assert.equal(await text(page, "experiment-officers-error"), "");
    await page.close();
  });

  test("a command line pasted into the box fills the form", async () => {
    const page = await openPage();
    await page.$eval("#command-line", (box) => {
      box.value = "/usr/bin/deterrence-batch --min='10,20' \\\n  --officers \"0:4\" --summary " +
        "--deterred-at 3 --threads 8 -o out.csv --aggregate";
    });
    await steadyClick(page, "#use-command");
    assert.equal(await value(page, "experiment-min"), "10,20");
    assert.equal(await value(page, "experiment-officers"), "0:4");
    assert.equal(await value(page, "experiment-rows"), "summary");
    assert.equal(await value(page, "experiment-deterred-at"), "3");
    assert.equal(await page.$eval("#experiment-aggregate", (e) => e.checked), true);
    assert.equal(await value(page, "command-line"), "deterrence-batch --min 10,20 --officers 0:4 " +
      `--summary --deterred-at 3 --aggregate ${files}`);
    // What the form has no place for is named by the program.
    await page.$eval("#command-line", (box) => { box.value = "deterrence-batch --officers 2 --speed 9"; });
    await steadyClick(page, "#use-command");
    await page.waitForFunction(() => document.getElementById("command-error").textContent);
    assert.equal(await text(page, "command-error"), "--speed: unknown option (see --help)");
    await page.$eval("#command-line", (box) => { box.value = "--band ci --plot-kind bogus"; });
    await steadyClick(page, "#use-command");
    await page.waitForFunction(() => /bogus/.test(document.getElementById("command-error").textContent));
    assert.equal(await text(page, "command-error"), "--plot-kind 'bogus': give periods or sweep");
    assert.equal(await value(page, "experiment-band"), "ci");
    await page.close();
  });

  test("a sweep larger than the page can keep is refused at once, saying the limit", async () => {
    const page = await openPage(experimentLink(["--officers", "0:100", "--periods", "1000",
      "--repeats", "1000", "--cells"]));
    const result = await runExperiment(page);
    assert.match(result, /^Not run: its CSV would be about [\d.]+ [kMGT]B, and the page keeps at most 256 MB/);
    assert.equal(await page.$eval("#experiment-results", (e) => e.hidden), true);
    await page.close();
  });

  test("Stop ends a long sweep at once; the form and the window stay usable, and the next " +
       "sweep runs without fetching the program again", async () => {
    const page = await openPage(experimentLink(["--officers", "0:50", "--periods", "1000",
      "--repeats", "2000", "--record", "last"]));
    // How many times the program's code was fetched most: the sweep's program and the
    // history's chart's (on threads, two builds of deterrence-batch) are each fetched once.
    const fetched = () => page.evaluate(() => {
      const names = performance.getEntriesByType("resource").map((e) => e.name)
        .filter((name) => /\/deterrence-batch(-threads)?\.wasm$/.test(name));
      return Math.max(...Array.from(new Set(names), (name) => names.filter((n) => n === name).length));
    });
    await steadyClick(page, "#run-experiment");
    // Under way: the sweep has reported progress.
    await page.waitForFunction(() => document.getElementById("experiment-progress").value > 0);
    // The window answers a Run click while the sweep runs.
    assert.match(await status(page), /^Running/);
    await steadyClick(page, "#ButtonReset");
    await steadyClick(page, "#ButtonRun");
    await page.waitForFunction(() => document.getElementById("number-period").textContent === "1");
    assert.match(await status(page), /^Running/);
    // The form is free again in the very task of the click.
    const after = await page.evaluate(() => {
      window.__progressAfterStop = 0;
      document.getElementById("stop-experiment").click();
      const bar = document.getElementById("experiment-progress");
      new MutationObserver(() => ++window.__progressAfterStop).observe(bar, { attributes: true });
      return { status: document.getElementById("experiment-status").textContent,
        run: document.getElementById("run-experiment").disabled,
        stop: document.getElementById("stop-experiment").disabled, bar: bar.hidden };
    });
    assert.deepEqual(after, { status: "Stopped: nothing was kept.", run: false, stop: true, bar: true });
    assert.equal(await fetched(), 1);
    // A new experiment runs, with the program the page compiled before; the stopped one
    // reported nothing more in the meantime.
    await page.$eval("#command-line", (box) => { box.value = "--officers 0:20:10 --repeats 4 --seed 3"; });
    await steadyClick(page, "#use-command");
    assert.equal(await page.evaluate(() => window.__progressAfterStop), 0);
    assert.match(await runExperiment(page), /^Done in /);
    assert.equal((await downloads(page))[0], kept("officers-seed", ".csv"));
    assert.equal(await fetched(), 1);
    await page.close();
  });

  test("the history's chart is deterrence-batch --plot's for the same periods", async () => {
    const page = await openPage();
    await page.click("#ButtonReset");
    for (let i = 0; i < 6; ++i) await page.click("#ButtonRun");
    await selectAll(page, "#experiment-periods");
    await page.type("#experiment-periods", "6");
    assert.equal(await value(page, "command-line"), `deterrence-batch --periods 6 ${files}`);
    assert.match(await runExperiment(page), /^Done in /);
    // Both charts less their headings (the title, the program's caption and provenance): the
    // history's as the page shows it (an image of its SVG), the program's as it saved it.
    const drawing = (svg) => svg.replace(/^<\?xml[^>]*>\s*/, "")
      .replace(/<metadata[^]*?<\/metadata>/, "")
      .replace(/<text class="(title|caption)"[^>]*>[^<]*<\/text>/g, "").replace(/>\s+</g, "><");
    // (The history's chart once drawn: deterrence-batch draws it in a worker of its own.)
    await page.waitForSelector("#chart:not([aria-busy]) img");
    const history = await page.$eval("#chart img", (image) =>
      decodeURIComponent(image.src.slice(image.src.indexOf(",") + 1)));
    const program = (await downloads(page))[2];
    assert.match(history, /<path class="mean"/);
    assert.equal(drawing(history), drawing(program));
    await page.close();
  });

  test("the form starts from the window's settings and follows them until changed here", async () => {
    const page = await openPage("?officers=10&notcaught=07");
    assert.equal(await value(page, "experiment-officers"), "10");
    assert.equal(await value(page, "experiment-notcaught"), "7");
    assert.equal(await value(page, "command-line"),
      `deterrence-batch --officers 10 --not-caught-change 7 ${files}`);
    // The link does not say the window's settings twice.
    assert.equal(new URL(await page.$eval("#link", (a) => a.href)).searchParams.get("experiment"), null);
    await page.focus("#TrackBarMinProb");
    await page.keyboard.press("ArrowRight");
    await page.waitForFunction(() => document.getElementById("experiment-min").value === "6");
    // Changed here, the form keeps its own.
    await selectAll(page, "#experiment-officers");
    await page.type("#experiment-officers", "2:8:2");
    await page.$eval("#EditNumberOfOfficers", (e) => e.select());
    await insertText(page, "3");
    await page.waitForFunction(() => document.getElementById("number-officers").textContent === "3");
    assert.equal(await value(page, "experiment-officers"), "2:8:2");
    assert.equal(await value(page, "experiment-min"), "6");
    assert.equal(new URL(await page.$eval("#link", (a) => a.href)).searchParams.get("experiment"),
      "--min 6 --officers 2:8:2 --not-caught-change 7");
    await page.close();
  });

  test("results shown always belong to the command line beside them", async () => {
    const page = await openPage(experimentLink(["--officers", "2,4"]));
    assert.match(await runExperiment(page), /^Done in /);
    const shown = () => page.evaluate(() => {
      const results = document.getElementById("experiment-results");
      return { hidden: results.hidden, previous: results.classList.contains("previous"),
        of: document.getElementById("experiment-results-title").textContent,
        chart: document.querySelectorAll("#experiment-chart img").length };
    });
    const command = await value(page, "command-line");
    assert.deepEqual(await shown(), { hidden: false, previous: false, of: "Results of " + command, chart: 1 });
    // The form changed: the results are marked as the previous experiment's.
    await selectAll(page, "#experiment-periods");
    await page.type("#experiment-periods", "20");
    const marked = await shown();
    assert.equal(marked.previous, true);
    assert.match(marked.of, /^The previous experiment's results, not those of the settings above: /);
    assert.ok(marked.of.endsWith(command));
    // Changed back, they are the results of what the box says again.
    await selectAll(page, "#experiment-periods");
    await page.type("#experiment-periods", "10");
    assert.equal((await shown()).previous, false);
    // A refused experiment and a stopped one leave nothing of the earlier one.
    await selectAll(page, "#experiment-officers");
    await page.type("#experiment-officers", "x");
    assert.doesNotMatch(await runExperiment(page), /^Done/);
    assert.deepEqual(await shown(), { ...(await shown()), hidden: true, chart: 0 });
    await page.$eval("#command-line", (box) => { box.value = "--officers 2,4"; });
    await steadyClick(page, "#use-command");
    assert.match(await runExperiment(page), /^Done in /);
    await page.$eval("#command-line", (box) => {
      box.value = "--officers 0:50 --periods 1000 --repeats 2000 --record last";
    });
    await steadyClick(page, "#use-command");
    await steadyClick(page, "#run-experiment");
    await page.waitForFunction(() => document.getElementById("experiment-progress").value > 0);
    await steadyClick(page, "#stop-experiment");
    await page.waitForFunction(() => document.getElementById("stop-experiment").disabled);
    assert.equal(await status(page), "Stopped: nothing was kept.");
    assert.deepEqual(await shown(), { ...(await shown()), hidden: true, chart: 0 });
    await page.close();
  });

  test("a very long value is refused in a message that wraps, the page no wider", async () => {
    const page = await openPage();
    await page.$eval("#experiment-officers", (e) => {
      e.value = "9".repeat(10000);
      e.dispatchEvent(new Event("input", { bubbles: true }));
    });
    assert.doesNotMatch(await runExperiment(page), /^Done/);
    assert.match(await text(page, "experiment-officers-error"), /^--officers '9999/);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth -
      document.documentElement.clientWidth), 0);
    await page.close();
  });

  test("the single file runs an experiment when opened from a disk", async () => {
    const single = "file://" + resolve(pageFolder, "Deterrence.html");
    const sweep = table.sweeps[1];
    const page = await openPage(experimentLink(sweep.options), single);
    assert.match(await runExperiment(page), /^Done in /);
    const [csv, , chart] = await downloads(page);
    assert.equal(csv, kept(sweep.name, ".csv"));
    assert.equal(normalised(chart), kept(sweep.name, ".svg"));
    await page.close();
  });
});

describe("experiments on threads", () => {
  test("served through its service worker the page is isolated, and the sweep runs on threads", async () => {
    const sweep = table.sweeps[0];
    // A context of its own: no service worker yet from the tests above.
    const context = await site.browser.createBrowserContext();
    const page = await openPage(experimentLink(sweep.options), site.url, context);
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), false);
    // The worker is registered once the window is up and the page idle; the next visit is
    // answered by it.
    await page.waitForFunction(() => navigator.serviceWorker.controller ||
      navigator.serviceWorker.getRegistration().then((r) => r && r.active));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => !document.getElementById("page-pending") &&
      document.getElementById("number-min").textContent !== "–" &&
      document.getElementById("run-experiment"));
    const [isolated, cores] = await page.evaluate(() => [self.crossOriginIsolated, navigator.hardwareConcurrency]);
    assert.equal(isolated, true);
    await captureDownloads(page);
    assert.match(await runExperiment(page), /^Done in /);
    const [csv, metadata] = await downloads(page);
    // The same numbers whatever the threads, which are the browser's cores.
    assert.equal(csv, kept(sweep.name, ".csv"));
    assert.equal(Number(/"threads": (\d+)/.exec(metadata)[1]), cores);
    assert.equal(normalised(metadata), kept(sweep.name, ".csv-metadata.json"));
    // A bad value is refused on threads as well.
    await selectAll(page, "#experiment-officers");
    await page.type("#experiment-officers", "x");
    assert.doesNotMatch(await runExperiment(page), /^Done/);
    assert.equal(await text(page, "experiment-officers-error"), "--officers 'x': 'x' is not a whole number");
    await context.close();
  });
});
