// The browser build as a user meets it: the page folder served on 127.0.0.1, opened in
// headless chromium, clicked and typed into; the board's pixels read back from the screen.
// Usage: node web_e2e_test.mjs <page folder> <faulty-form page folder>
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromiumOnly, inFirefox, insertText, newPage, open, paste, serve, settled, useBrowser }
  from "./browser.mjs";

const [pageFolder, brokenFolder] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const workedBoard = readFileSync(join(here, "worked-board.png")).toString("base64");
const title = "Quibro's: Probation Violation Deterrence Model after Zorvald";
const fields = ["EditNumberOfOfficers", "EditCaughtProbChange", "EditNotCaughtProbChange"];

// The board's pixels as the screen shows them: a capture of the canvas's box, decoded in the
// page. Compared as whole RGBA arrays, hashed to keep failures short.
async function boardOnScreen(page) {
  await page.evaluate(() => new Promise(requestAnimationFrame));
  const box = await (await page.$("#PaintBox1")).boundingBox();
  const shot = await page.screenshot({ clip: box, encoding: "base64" });
  return decodePng(page, shot);
}

// The PNG's pixels, each enlarged to scale x scale without smoothing; or only the square
// of side crop.size at crop.x, crop.y (in the PNG's pixels) where crop is given.
function decodePng(page, base64, scale = 1, crop = null) {
  return page.evaluate(async (data, scale, crop) => {
    const image = new Image();
    image.src = "data:image/png;base64," + data;
    await image.decode();
    const [width, height] = crop ? [crop.size, crop.size] : [image.width * scale, image.height * scale];
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext("2d");
    context.imageSmoothingEnabled = false;
    if (crop) context.drawImage(image, -crop.x, -crop.y);
    else context.drawImage(image, 0, 0, width, height);
    const pixels = context.getImageData(0, 0, width, height).data;
    const digest = await crypto.subtle.digest("SHA-256", pixels);
    return { width, height,
      sha: Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("") };
  }, base64, scale, crop);
}

async function setText(page, id, text) {
  await page.$eval(`#${id}`, (e) => e.select());
  if (text === "") await page.keyboard.press("Backspace");
  else await insertText(page, text);  // typed as one input, as a paste is
}

const openDialogs = (page) => page.$$eval("dialog[open]", (ds) => ds.map((d) => ({
  role: d.getAttribute("role"),
  caption: d.querySelector(".vcl-error-caption").textContent,
  message: d.querySelector(".vcl-error-message").textContent,
  icon: d.querySelector("[role=img]").getAttribute("aria-label"),
  buttons: Array.from(d.querySelectorAll("button"), (b) => b.textContent),
  focused: document.activeElement.textContent,
})));

const site = useBrowser(pageFolder);  // site.url, site.browser

describe("the page", () => {
  test("the worked period shows the same board as the desktop builds", async () => {
    const page = await open(site.browser, site.url);
    assert.deepEqual(page.errors, []);
    assert.equal(await page.title(), title);
    assert.equal(await page.$eval(".vcl-caption", (e) => e.textContent), title);
    await page.click("#ButtonReset");
    await page.click("#ButtonRun");
    const golden = await decodePng(page, workedBoard);
    assert.deepEqual(await boardOnScreen(page), golden);
    // The canvas holds the very same pixels.
    const canvas = await page.$eval("#PaintBox1", (c) =>
      crypto.subtle.digest("SHA-256", c.getContext("2d").getImageData(0, 0, c.width, c.height).data)
        .then((d) => Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, "0")).join("")));
    assert.equal(canvas, golden.sha);
    await page.close();
  });

  test("on a high-DPI screen each board pixel covers whole device pixels", async () => {
    // Device pixels per CSS pixel, and per board pixel: as many whole ones as fit in a CSS
    // pixel. At the fractional ratios the canvas's layout box lies between device pixels.
    const ratios = [[1.25, 1], [1.5, 1], [1.75, 1], [2, 2], [2.5, 2], [3, 3]];
    for (const [ratio, scale] of ratios) {
      const page = await open(site.browser, site.url);
      await page.setViewport({ width: 800, height: 600, deviceScaleFactor: ratio });
      await page.click("#ButtonReset");
      await page.click("#ButtonRun");
      await page.evaluate(() => new Promise(requestAnimationFrame));
      // The board where the screen shows it, in device pixels: the whole window captured at
      // the screen's own resolution, the board's square cut out of it.
      const box = await (await page.$("#PaintBox1")).boundingBox();
      const side = 350 * scale;
      assert.equal(Math.round(box.width * ratio), side, `ratio ${ratio}`);
      const crop = { x: Math.round(box.x * ratio), y: Math.round(box.y * ratio), size: side };
      const shot = await page.screenshot({ encoding: "base64" });
      assert.deepEqual(await decodePng(page, shot, 1, crop), await decodePng(page, workedBoard, scale),
        `ratio ${ratio}`);
      await page.close();
    }
  });

  test("a bad text in each field opens one box naming it and leaves the board as it was", async () => {
    const page = await open(site.browser, site.url);
    await page.click("#ButtonReset");
    await page.click("#ButtonRun");
    const board = await boardOnScreen(page);
    for (const id of fields) {
      const before = await page.$eval(`#${id}`, (e) => e.value);
      await setText(page, id, "1\u202Ex");
      await page.click("#ButtonRun");
      const dialogs = await openDialogs(page);
      assert.equal(dialogs.length, 1, id);
      assert.deepEqual(dialogs[0], {
        role: "alertdialog", caption: "Deterrence", icon: "Error", buttons: ["OK"], focused: "OK",
        message: "'\u20681\u202Ex\u2069' is not a valid integer value.",
      }, id);
      // Modal: a click on the page behind reaches nothing.
      await page.click("#ButtonRun").catch(() => {});
      assert.equal((await openDialogs(page)).length, 1, id);
      await page.keyboard.press("Enter");
      assert.equal((await openDialogs(page)).length, 0, id);
      assert.deepEqual(await boardOnScreen(page), board, id);
      await setText(page, id, before);
    }
    await page.close();
  });

  test("a NUL typed into a field: the box quotes all of the text, the NUL as \u2400", async () => {
    const page = await open(site.browser, site.url);
    await page.click("#ButtonReset");
    await setText(page, "EditNumberOfOfficers", "1\u00002");
    await page.click("#ButtonRun");
    const dialogs = await openDialogs(page);
    assert.equal(dialogs.length, 1);
    assert.equal(dialogs[0].message, "'\u20681\u24002\u2069' is not a valid integer value.");
    await page.keyboard.press("Enter");
    assert.equal(await page.$eval("#EditNumberOfOfficers", (e) => e.value), "1\u00002");
    await page.close();
  });

  test("a 10 kB text: the box stays within the window and OK can be reached", async () => {
    const page = await open(site.browser, site.url);
    await setText(page, "EditNumberOfOfficers", "x".repeat(10240));
    await page.click("#ButtonRun");
    const fits = await page.$eval("dialog[open]", (d) => {
      const r = d.getBoundingClientRect();
      const ok = d.querySelector("button").getBoundingClientRect();
      const hit = document.elementFromPoint(ok.x + ok.width / 2, ok.y + ok.height / 2);
      return { inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
        okReachable: hit === d.querySelector("button") };
    });
    assert.deepEqual(fits, { inside: true, okReachable: true });
    await page.close();
  });

  test("Tab visits the controls in their tab order, starting on the first", async () => {
    const page = await open(site.browser, site.url);
    const visited = [await page.evaluate(() => document.activeElement.id)];
    for (let i = 0; i < 6; ++i) {
      await page.keyboard.press("Tab");
      visited.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(visited, ["TrackBarMinProb", "TrackBarMaxProb", "EditCaughtProbChange",
      "EditNotCaughtProbChange", "ButtonRun", "ButtonReset", "EditNumberOfOfficers"]);
    await page.close();
  });

  test("keys: buttons click on Enter, keypad Enter and Space; Enter in an edit does nothing; " +
       "track bars step by line and page and go to their ends", async () => {
    const page = await open(site.browser, site.url);
    const empty = await boardOnScreen(page);
    await page.focus("#EditNumberOfOfficers");
    await page.keyboard.press("Enter");
    assert.deepEqual(await boardOnScreen(page), empty, "Enter in an edit");
    let last = empty;
    // (Firefox's WebDriver has no keypad Enter, and names the space bar " ".)
    for (const key of inFirefox ? ["Enter", " "] : ["Enter", "NumpadEnter", "Space"]) {
      await page.focus("#ButtonRun");  // (no Reset yet: each Run plays a period of zeros)
      await page.focus("#ButtonReset");
      await page.keyboard.press(key);
      await page.focus("#ButtonRun");
      await page.keyboard.press(key);
      const now = await boardOnScreen(page);
      assert.notDeepEqual(now, last, key);
      last = now;
    }
    assert.equal((await openDialogs(page)).length, 0);
    await page.focus("#TrackBarMinProb");
    const steps = [["ArrowRight", 6], ["ArrowUp", 5], ["ArrowDown", 6], ["ArrowLeft", 5],
      ["PageDown", 7], ["PageUp", 5], ["End", 100], ["ArrowRight", 100], ["Home", 0],
      ["PageUp", 0]];
    for (const [key, position] of steps) {
      await page.keyboard.press(key);
      assert.equal(await page.$eval("#TrackBarMinProb", (e) => e.valueAsNumber), position, key);
    }
    await page.close();
  });

  test("labels name their controls and the board is a described image",
       { skip: chromiumOnly("the accessibility tree") }, async () => {
    const page = await open(site.browser, site.url);
    await page.click("#ButtonReset");
    await page.click("#ButtonRun");
    // The window's own controls (the page around it has more).
    const tree = await page.accessibility.snapshot({ interestingOnly: true,
      root: await page.$(".vcl-form") });
    const nodes = [];
    (function walk(n) { nodes.push(n); (n.children || []).forEach(walk); })(tree);
    const named = (role) => nodes.filter((n) => n.role === role)
      .map((n) => n.name.replace(/\s+/g, " "));
    assert.deepEqual(named("slider"),
      ["Minimum Violation Probability", "Maximum Violation Probability"]);
    assert.deepEqual(named("textbox"), ["Percent Point Change If Caught",
      "Percent Point Change if Not Caught", "Number Of Probation Officers"]);
    assert.deepEqual(named("button"), ["Run", "Reset"]);
    const board = nodes.find((n) => n.role === "image");
    assert.equal(board.name, "Board of probationers");
    assert.match(board.description, /^100 probationers: 62 violated, 5 of them caught/);
    await page.close();
  });

  test("hints: the board's tooltip tells the period; a track bar's position shows only while it moves",
       async () => {
    const page = await open(site.browser, site.url);
    const titleOf = (id) => page.$eval(`#${id}`, (e) => e.getAttribute("title"));
    await page.click("#ButtonReset");
    await page.click("#ButtonRun");
    assert.match(await titleOf("PaintBox1"), /^100 probationers: 62 violated, 5 of them caught/);
    assert.equal(await titleOf("EditNumberOfOfficers"), null);  // no ShowHint: no tooltip
    const tip = () => page.$$eval(".vcl-trackbar-tip", (ts) =>
      ts.filter((t) => !t.hidden && t.getBoundingClientRect().height > 0).map((t) => t.textContent));
    assert.deepEqual(await tip(), [], "at rest");
    const bar = await (await page.$("#TrackBarMaxProb")).boundingBox();
    const y = bar.y + bar.height / 2;
    await page.mouse.move(bar.x + bar.width * 0.9, y);
    await page.mouse.down();
    await page.mouse.move(bar.x + bar.width * 0.3, y, { steps: 4 });
    const position = await page.$eval("#TrackBarMaxProb", (e) => e.valueAsNumber);
    assert.deepEqual(await tip(), [String(position)], "while dragged");
    // Above the bar, over its handle's side of the bar.
    const placed = await page.$eval(".vcl-trackbar-tip:not([hidden])", (t) => t.getBoundingClientRect().toJSON());
    assert.ok(placed.bottom <= bar.y + 1 && placed.left < bar.x + bar.width / 2, JSON.stringify(placed));
    await page.mouse.up();
    assert.deepEqual(await tip(), [], "let go");
    await page.close();
  });

  test("a paste keeps the text up to its first line break", async () => {
    const page = await open(site.browser, site.url);
    await page.click("#ButtonReset");
    for (const [clipboard, kept] of [["12\n", "12"], ["12\r\n", "12"], ["1\n2", "1"]]) {
      for (const id of fields) {
        await page.$eval(`#${id}`, (e) => { e.focus(); e.select(); });
        const value = await paste(page, clipboard);
        assert.equal(value, kept, `${JSON.stringify(clipboard)} into ${id}`);
      }
      // The program has the kept texts: Run plays the period without a box.
      await page.click("#ButtonRun");
      assert.deepEqual(await openDialogs(page), [], JSON.stringify(clipboard));
    }
    // Pasted at the caret, between what is there.
    await page.$eval("#EditNumberOfOfficers", (e) => {
      e.value = "";
      e.focus();
    });
    await insertText(page, "19");
    await page.$eval("#EditNumberOfOfficers", (e) => e.setSelectionRange(1, 1));
    assert.equal(await paste(page, "0\r\n5"), "109");
    await page.close();
  });

  test("after one visit the page loads with the server stopped", async () => {
    const own = await serve(pageFolder);
    const page = await open(site.browser, own.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();  // now under the worker's control
    await page.waitForFunction(() => navigator.serviceWorker.controller);
    await settled(page);
    await own.close();
    await page.reload();
    await page.waitForFunction(() => document.querySelector(".vcl-form:not([hidden])"));
    await page.click("#ButtonReset");
    assert.equal(await page.title(), title);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The window as the screen shows it after a Reset and a Run: a capture of the form's box.
async function windowAfterAPeriod(page) {
  await page.click("#ButtonReset");
  await page.click("#ButtonRun");
  await page.evaluate(() => new Promise(requestAnimationFrame));
  const box = await (await page.$(".vcl-form")).boundingBox();
  return decodePng(page, await page.screenshot({ clip: box, encoding: "base64" }));
}

describe("from a disk", () => {
  test("the single file, alone in a folder, plays the worked period: the same window, pixel " +
       "for pixel", async () => {
    const served = await open(site.browser, site.url);
    const expected = await windowAfterAPeriod(served);
    await served.close();
    // Nothing beside it: whatever it needs, it holds.
    const alone = mkdtempSync(join(tmpdir(), "deterrence-single-"));
    copyFileSync(join(pageFolder, "Deterrence.html"), join(alone, "Deterrence.html"));
    try {
      const page = await open(site.browser, pathToFileURL(join(alone, "Deterrence.html")).href);
      assert.equal(await page.title(), title);
      assert.equal(await page.evaluate(() => document.fonts.check("11px Tahoma")), true);
      assert.deepEqual(await windowAfterAPeriod(page), expected);
      assert.deepEqual(await boardOnScreen(page), await decodePng(page, workedBoard));
      assert.equal(await page.$("#served-only, #no-program"), null);
      // Its link to share is the file's own address with the settings.
      await page.waitForFunction(() => document.getElementById("number-min").textContent !== "–");
      assert.equal(await page.$eval("#link", (a) => a.href), pathToFileURL(join(alone,
        "Deterrence.html")).href + "?min=5&max=95&officers=5&caught=10&notcaught=05");
      assert.deepEqual(page.errors, []);
      await page.close();
    } finally {
      rmSync(alone, { recursive: true, force: true });
    }
  });

  test("the single file carries the licences in its head", async () => {
    const single = readFileSync(join(pageFolder, "Deterrence.html"), "utf8");
    const head = single.slice(0, single.indexOf("</head>"));
    const comment = head.slice(head.indexOf("<!--"), head.indexOf("-->"));
    for (const file of ["LICENSE.txt", "tahoma-NOTICE.txt", "LGPL-2.1.txt"]) {
      const text = readFileSync(join(pageFolder, file), "utf8").trimEnd();
      assert.ok(comment.includes(text), `${file} in the comment`);
    }
    assert.match(comment, /Apache License\s+Version 2\.0/);
    assert.match(comment, /GNU LESSER GENERAL PUBLIC LICENSE\s+Version 2\.1/);
  });

  test("the folder's index.html opened from a disk says to serve it or to open the single file",
       async () => {
    const page = await newPage(site.browser);
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(pathToFileURL(join(pageFolder, "index.html")).href);
    const line = await page.waitForSelector("#served-only");
    const text = await line.evaluate((e) => e.textContent);
    assert.match(text, /web server/);
    assert.match(text, /double-click Deterrence\.html/);
    // Nothing else comes: by the page's load event every script of it has run, and the
    // program's has asked for its code, which never comes (the page would have said why).
    await page.evaluate(() => new Promise((done) => {
      const settled = () => requestAnimationFrame(() => requestAnimationFrame(done));
      if (document.readyState === "complete") settled();
      else addEventListener("load", settled, { once: true });
    }));
    assert.equal(await page.$$eval("#no-program, .vcl-form, dialog", (e) => e.length), 0);
    assert.deepEqual(errors, []);
    // Its link opens the single file beside it, which runs.
    await Promise.all([page.waitForNavigation(), page.click("#served-only a")]);
    assert.equal(page.url(), pathToFileURL(join(pageFolder, "Deterrence.html")).href);
    await page.waitForSelector(".vcl-form:not([hidden])");
    await page.close();
  });
});

describe("a slow network", () => {
  test("a revisit comes from the kept files while the server holds every answer; an update " +
       "reaches the visit after the one that fetched it", async () => {
    // A copy of the folder, to publish an update in; a server that answers only when let go.
    const folder = mkdtempSync(join(tmpdir(), "deterrence-slow-"));
    cpSync(pageFolder, folder, { recursive: true });
    let holding = false;
    const held = [];
    const own = await serve(folder, {
      before: (request) => holding && new Promise((go) => held.push({ url: request.url, go })),
    });
    const letGo = () => { holding = false; held.splice(0).forEach((h) => h.go()); };
    const context = await site.browser.createBrowserContext();
    try {
      const page = await controlled(context, own.url);
      const marker = () => page.$eval("html", (e) => e.dataset.published ?? null);
      assert.equal(await marker(), null);

      const index = join(folder, "index.html");
      writeFileSync(index, readFileSync(index, "utf8").replace("<html ", '<html data-published="2" '));
      holding = true;
      await page.reload();
      await page.waitForFunction(() => document.querySelector(".vcl-form:not([hidden])"));
      await page.click("#ButtonReset");
      await page.click("#ButtonRun");
      assert.deepEqual(await boardOnScreen(page), await decodePng(page, workedBoard));
      assert.equal(await marker(), null, "the visit that fetches the update shows the kept page");
      assert.ok(held.some((h) => h.url === "/index.html"), JSON.stringify(held.map((h) => h.url)));
      assert.deepEqual(page.errors, []);

      letGo();
      await page.waitForFunction(keptUpdate, {}, "index.html", 'data-published="2"');
      await page.reload();
      await page.waitForFunction(() => document.querySelector(".vcl-form:not([hidden])"));
      assert.equal(await marker(), "2", "the next visit shows the update");
      await page.close();
    } finally {
      letGo();
      await context.close();
      await own.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

describe("the page's Content-Security-Policy", () => {
  test("served and as the single file from a disk, the page runs no script put into it", async () => {
    for (const url of [site.url, pathToFileURL(join(pageFolder, "Deterrence.html")).href]) {
      const page = await open(site.browser, url);
      const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]',
        (m) => m.content);
      assert.doesNotMatch(policy, /script-src[^;]*'unsafe-inline'/, url);
      assert.match(policy, /script-src [^;]*'wasm-unsafe-eval'/, url);
      await page.click("#ButtonReset");
      await page.click("#ButtonRun");
      assert.deepEqual(page.errors, [], url);
      // Markup with script, as an attacker's text would bring it: each of the two is either
      // run or refused, and none runs.
      const ran = await page.evaluate(() => new Promise((done) => {
        const ran = window.__ran = [];
        let refused = 0;
        const settled = () => { if (ran.length + refused === 2) done({ ran, refused }); };
        window.__ranNow = settled;
        document.addEventListener("securitypolicyviolation", () => { ++refused; settled(); });
        const box = document.createElement("div");
        box.innerHTML = '<img src="data:," onerror="window.__ran.push(1); window.__ranNow()">';
        const script = document.createElement("script");
        script.text = "window.__ran.push(2); window.__ranNow()";
        document.body.append(box, script);
      }));
      assert.deepEqual(ran, { ran: [], refused: 2 }, url);
      await page.close();
    }
  });
});

// In the page: whether a set of files the service worker keeps has the file with the text.
async function keptUpdate(file, text) {
  for (const name of await caches.keys()) {
    const kept = await (await caches.open(name)).match(file);
    if (kept && (await kept.text()).includes(text)) return true;
  }
  return false;
}

// A page opened and then under its service worker's control (the set it loads from kept).
async function controlled(browser, url) {
  const page = await open(browser, url);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller);
  await settled(page);
  return page;
}

describe("the service worker", () => {
  test("it answers the page's own files only, and two copies on one site keep their own files",
       async () => {
    // The page at the site's root and a second copy in a folder of it (its worker's scope
    // inside the first one's).
    const root = mkdtempSync(join(tmpdir(), "deterrence-two-"));
    cpSync(pageFolder, root, { recursive: true });
    cpSync(pageFolder, join(root, "copy"), { recursive: true });
    writeFileSync(join(root, "notes.txt"), "not the page's");
    const own = await serve(root);
    const context = await site.browser.createBrowserContext();
    try {
      const first = await controlled(context, own.url);
      const headers = (file) => first.evaluate((f) => fetch(f).then((r) =>
        r.headers.get("Cross-Origin-Embedder-Policy")), file);
      assert.equal(await headers("classroom.js"), "require-corp", "a file of the page's, kept");
      assert.equal(await headers("notes.txt"), null, "another file: from the server itself");
      const scopes = () => first.evaluate(() => caches.keys().then((names) =>
        [...new Set(names.map((n) => n.split(" ")[0]))].sort()));
      assert.deepEqual(await scopes(), [own.url]);
      const second = await controlled(context, own.url + "copy/");
      // Each visit refreshes its own copy's files; neither drops the other's.
      for (const [page, scope] of [[first, own.url], [second, own.url + "copy/"]]) {
        const since = await page.evaluate(() => Date.now());
        await page.reload();
        await page.waitForFunction((scope, since) => caches.keys().then((names) => names.some((n) =>
          n.startsWith(scope + " ") && Number(n.split("/").pop()) >= since)), {}, scope, since);
      }
      assert.deepEqual(await scopes(), [own.url, own.url + "copy/"]);
      await own.close();
      for (const page of [first, second]) {
        await page.reload();
        await page.waitForFunction(() => document.querySelector(".vcl-form:not([hidden])"));
        assert.deepEqual(page.errors, []);
      }
    } finally {
      await context.close();
      await own.close();
      rmSync(root, { recursive: true, force: true });
    }
  });

  test("a running page keeps the files it loaded with after an update is fetched", async () => {
    const folder = mkdtempSync(join(tmpdir(), "deterrence-update-"));
    cpSync(pageFolder, folder, { recursive: true });
    const own = await serve(folder);
    const context = await site.browser.createBrowserContext();
    try {
      const running = await controlled(context, own.url);
      // An update of the experiments' program is published and fetched by another visit.
      const program = join(folder, "deterrence-batch.js");
      writeFileSync(program, readFileSync(program, "utf8") + "\n// published 2\n");
      const other = await controlled(context, own.url);
      await other.waitForFunction(keptUpdate, {}, "deterrence-batch.js", "// published 2");
      await other.reload();
      const fetched = (page) => page.evaluate(() => fetch("deterrence-batch.js").then((r) => r.text())
        .then((text) => text.includes("// published 2")));
      assert.equal(await fetched(other), true, "a page loaded since has the update");
      assert.equal(await fetched(running), false, "the page loaded before keeps its program");
      // Once it is gone, a new visit of it has the update too.
      await running.reload();
      assert.equal(await fetched(running), true);
    } finally {
      await context.close();
      await own.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

describe("start-up", () => {
  test("a faulty form description shows its box on the page", async () => {
    const broken = await serve(brokenFolder);
    const page = await open(site.browser, broken.url);
    const dialogs = await openDialogs(page);
    assert.equal(dialogs.length, 1);
    assert.match(dialogs[0].message, /Captoin/);
    assert.equal(dialogs[0].caption, "deterrence_broken_form");
    assert.equal(await page.$$eval(".vcl-form", (f) => f.length), 0);
    await page.keyboard.press("Enter");
    assert.equal((await openDialogs(page)).length, 0);
    assert.deepEqual(page.errors, []);
    await page.close();
    await broken.close();
  });

  test("a browser that cannot compile the program says so on the page", async () => {
    // A context of its own: the service worker of the earlier visits would fetch the file.
    const context = await site.browser.createBrowserContext();
    const page = await newPage(context);
    await page.setRequestInterception(true);
    page.on("request", (request) => request.url().endsWith(".wasm")
      ? request.respond({ status: 200, contentType: "application/wasm", body: "not a module" })
      : request.continue());
    await page.goto(site.url);
    const line = await page.waitForSelector("#no-program");
    assert.match(await line.evaluate((e) => e.textContent), /could not start: it needs a browser/);
    assert.equal(await page.$$eval(".vcl-form, dialog", (e) => e.length), 0);
    await context.close();
  });

  test("outside a browser the program says so in one line and exits 1", () => {
    const run = spawnSync(process.execPath, ["--no-experimental-fetch", join(pageFolder, "Deterrence.js")],
      { encoding: "utf8" });
    assert.equal(run.status, 1);
    assert.equal(run.stdout, "");
    assert.match(run.stderr, /^Deterrence: [^\n]*browser[^\n]*\n$/);
  });
});
