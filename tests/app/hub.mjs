// Shared by the hub's browser tests: deterrence-hub run on 127.0.0.1 with a data folder of the
// test's own, its printed lines read; the teacher's page and students' pages opened in chromium,
// each student in a browser context of its own (its own storage, as on its own phone).
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { createServer } from "node:net";
import assert from "node:assert/strict";

// A port of 127.0.0.1 that nothing listens on now (the kill -9 test starts the hub twice on
// the same port, as a teacher runs the same command again).
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts `binary args…` and resolves once it has printed its two lines: { child, teacher,
// students, lines, exited } (teacher: the URL after "Teacher page: "; students: what follows
// "Students join at: "). Rejects with its output if it ends first.
export function startHub(binary, args) {
  if (!existsSync(binary)) {
    return Promise.reject(new Error(`no deterrence-hub at ${binary}: build the dev preset's ` +
      "first (cmake --build --preset dev --target deterrence-hub)"));
  }
  const child = spawn(binary, args, { stdio: ["ignore", "pipe", "pipe"] });
  const lines = [];
  let errors = "";
  child.stderr.on("data", (chunk) => { errors += chunk; });
  const exited = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal })));
  return new Promise((resolve, reject) => {
    let buffer = "";
    const found = {};
    child.stdout.on("data", (chunk) => {
      buffer += chunk;
      let end;
      while ((end = buffer.indexOf("\n")) >= 0) {
        const line = buffer.slice(0, end);
        buffer = buffer.slice(end + 1);
        lines.push(line);
        if (line.startsWith("Teacher page: ")) found.teacher = line.slice("Teacher page: ".length);
        if (line.startsWith("Students join at: ")) found.students = line.slice("Students join at: ".length);
        if (found.teacher && found.students) resolve({ child, lines, exited, ...found });
      }
    });
    exited.then(({ code, signal }) => reject(new Error(
      `deterrence-hub ended (${code ?? signal}) before its lines: ${lines.join("\n")}\n${errors}`)));
  });
}

// Ends the hub: SIGKILL (as kill -9) or SIGTERM; resolves once it has ended.
export async function stopHub(hub, signal = "SIGTERM") {
  if (hub.child.exitCode !== null || hub.child.signalCode !== null) return;
  hub.child.kill(signal);
  await hub.exited;
}

// Every page's reports of the Content-Security-Policy refusing something of its own.
export function watchPolicy(page, into) {
  page.on("console", (message) => {
    if (/Content Security Policy/i.test(message.text())) into.push(message.text());
  });
}

// The teacher's page at the printed URL, connected and listing the classes.
export async function openTeacher(browser, url, policy) {
  const page = await browser.newPage();
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(String(e)));
  watchPolicy(page, policy);
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url);
  await page.waitForFunction(() => /^Connected/.test(document.getElementById("connection").textContent));
  return page;
}

// "Start a class": resolves to its code and join link, once the page shows them.
export async function startClass(teacher) {
  await (await teacher.$("::-p-aria(Start a class)")).click();
  await teacher.waitForFunction(() => document.getElementById("join-code").textContent.length === 6);
  return teacher.evaluate(() => ({
    code: document.getElementById("join-code").textContent,
    join: document.getElementById("join-link").textContent,
  }));
}

// A student's page at the address, in a context of its own, once its class section is there.
// page.sent holds every WebSocket message the page has sent, parsed.
export async function openStudent(browser, url, policy) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.sent = [];
  page.on("pageerror", (e) => page.errors.push(String(e)));
  watchPolicy(page, policy);
  const cdp = await page.createCDPSession();
  cdp.on("Network.webSocketFrameSent", ({ response }) => page.sent.push(JSON.parse(response.payloadData)));
  await cdp.send("Network.enable");
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(url);
  await page.waitForFunction(() => document.querySelector(".vcl-form:not([hidden])"));
  await page.evaluate(() => document.fonts.ready.then(() => new Promise(requestAnimationFrame)));
  await page.waitForSelector("#class");
  page.context = context;
  return page;
}

// Types the nickname (and the class's code, on the page for joining without one) and clicks
// "Join class".
export async function tryJoin(page, nick, code = null) {
  if (code !== null) await (await page.$("::-p-aria(Class code)")).type(code);
  const box = await page.$("::-p-aria(Nickname)");
  await box.click({ count: 3 });
  await box.type(nick);
  await (await page.$("::-p-aria(Join class)")).click();
}
// The same, resolving once the page says it has joined, to what it says.
export async function join(page, nick, code = null) {
  await tryJoin(page, nick, code);
  await page.waitForFunction(() => !document.getElementById("class-joined").hidden);
  return page.$eval("#class-joined", (p) => p.textContent);
}

// Resolves once the page says that all of its clicks so far (n of them) are acknowledged.
export function allSent(page, n, options = {}) {
  return page.waitForFunction((n) => document.getElementById("class-sent").textContent ===
    `Sent to the class: all ${n} clicks`, options, n);
}

// The seat's row on the teacher's page, cell by cell, once every expected cell (by column:
// a text, or { match: a regular expression's source }) shows.
export async function waitForRow(teacher, seat, expected = {}) {
  const row = await teacher.waitForFunction((seat, expected) => {
    const tr = Array.from(document.querySelectorAll("#seat-rows tr"))
      .find((tr) => tr.firstChild.textContent === String(seat));
    if (!tr) return false;
    const cells = Array.from(tr.children, (c) => c.textContent);
    return Object.entries(expected).every(([i, v]) =>
      typeof v === "string" ? cells[i] === v : new RegExp(v.match).test(cells[i])) && cells;
  }, {}, seat, expected);
  return row.jsonValue();
}

// The blobs a page hands to a download (its own CSV, the class CSV): the page tests' capture.
export { captureDownloads } from "./browser.mjs";

// The newest of them, as text.
export async function lastDownload(page) {
  await page.waitForFunction(() => window.__downloads.length > 0);
  return page.evaluate(() => window.__downloads.pop().text());
}

// The SHA-256 of the pixels of the window's board now, as its "Download board" PNG has them,
// or of a PNG given in base64.
export function boardDigest(page, png = null) {
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = png ? "data:image/png;base64," + png :
      URL.createObjectURL(await Module.classroom.boardPng());
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const digest = await crypto.subtle.digest("SHA-256", pixels);
    return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("");
  }, png);
}

// The rows of a CSV text without its header line.
export function csvRows(text) {
  const lines = text.split("\n");
  assert.equal(lines.pop(), "", "a CSV ends in a line end");
  return lines.slice(1);
}
