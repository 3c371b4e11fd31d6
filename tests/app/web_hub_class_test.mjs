// A class on deterrence-hub as a teacher and three students meet it, in headless chromium: the
// teacher's page starts a class, the students join by its link, the teacher assigns settings
// (the same to all, then one spread across the seats), pauses, locks, removes a student and
// takes the class CSV home, which must hold each student's own "Download CSV" rows, row for
// row; and what a hostile student tries from the page (markup in a nickname, the teacher's
// controls) fails.
// Usage: node web_hub_class_test.mjs <deterrence-hub> <page folder>
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join as joinPath } from "node:path";
import { fileURLToPath } from "node:url";
import { launch } from "./browser.mjs";
import {
  allSent, boardDigest, captureDownloads, csvRows, freePort, join, lastDownload, openStudent,
  openTeacher, startClass, startHub, stopHub, tryJoin, waitForRow,
} from "./hub.mjs";

const [hubBinary, pageFolder] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
// The board after Reset and one Run with the window's own settings, from its start state.
const workedBoard = readFileSync(joinPath(here, "worked-board.png")).toString("base64");

let hub, chromium, data;
const policy = [];  // what the Content-Security-Policy refused, on any page
before(async () => {
  data = mkdtempSync(joinPath(tmpdir(), "deterrence-hub-test-"));
  const port = await freePort();
  hub = await startHub(hubBinary, ["--listen", `127.0.0.1:${port}`, "--data", data,
    "--web", pageFolder]);
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
  if (hub) await stopHub(hub);
  if (data) rmSync(data, { recursive: true, force: true });
});

const click = async (page, name) => (await page.$(`::-p-aria(${name})`)).click();
const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
// Resolves once the window's track bars and fields show these values.
const windowShows = (page, values) => page.waitForFunction((values) => JSON.stringify(
  ["TrackBarMinProb", "TrackBarMaxProb", "EditNumberOfOfficers", "EditCaughtProbChange",
    "EditNotCaughtProbChange"].map((id) => document.getElementById(id).value)) ===
  JSON.stringify(values), {}, values);
const period = (page) => text(page, "#number-period");
const description = (page) => page.$eval("#PaintBox1", (c) => c.getAttribute("aria-description"));

// The teacher's assign form filled in and sent.
async function assign(teacher, values, spread = null) {
  for (const [name, value] of Object.entries(values)) {
    await teacher.$eval(`#set-${name}`, (input, value) => { input.value = value; }, String(value));
  }
  await teacher.select("#spread-name", spread ? spread.name : "");
  if (spread) {
    await teacher.$eval("#spread-from", (input, v) => { input.value = v; }, String(spread.from));
    await teacher.$eval("#spread-to", (input, v) => { input.value = v; }, String(spread.to));
  }
  await click(teacher, "Assign settings");
}

// Clicks the window's buttons in turn, waiting for each to be played.
async function play(page, buttons) {
  for (const id of buttons) {
    const before = await period(page);
    await page.click(`#${id}`);
    await page.waitForFunction((id, before) => {
      const now = document.getElementById("number-period").textContent;
      return id === "ButtonReset" ? now === "0" : now !== before;
    }, {}, id, before);
  }
}

describe("a class of three with the teacher's page", () => {
  test("join, assign, play, pause, lock, remove, export: the class CSV is the students' own", async () => {
    const teacher = await openTeacher(chromium.browser, hub.teacher, policy);
    // The key leaves the address bar (a projector shows it) as soon as the page has it.
    assert.equal(await teacher.evaluate(() => location.hash), "");
    const { code, join: link } = await startClass(teacher);
    assert.match(code, /^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{6}$/);
    assert.equal(link, new URL(`/join/${code}`, hub.teacher).href);
    // The QR code is the hub's picture of the join link, shown.
    assert.equal(await teacher.$eval("#qr", (img) => img.getAttribute("src")), `/class/${code}/qr.svg`);
    await teacher.waitForFunction(() => document.getElementById("qr").complete &&
      document.getElementById("qr").naturalWidth > 0);
    await captureDownloads(teacher);

    // A wrong code says so, in a link or typed where students join without one.
    assert.equal(hub.students, new URL("/join", hub.teacher).href);
    for (const [address, typed] of [[new URL("/join/ZZZZZZ", link).href, null], [hub.students, "zzzzzz"]]) {
      const lost = await openStudent(chromium.browser, address, policy);
      await tryJoin(lost, "Lost", typed);
      await lost.waitForFunction(() => /There is no class ZZZZZZ/.test(
        document.getElementById("class-status").textContent));
      assert.equal(await lost.$eval("#class-joined", (p) => p.hidden), true);
      await lost.context.close();
    }

    // Three students: two by the join link, one where students join, typing the code. Before
    // joining, Reset and Run do nothing, and say why.
    const students = [];
    for (const address of [link, link, hub.students]) {
      students.push(await openStudent(chromium.browser, address, policy));
    }
    const [ana, ben, cy] = students;
    const untouched = await description(ana);
    await ana.click("#ButtonReset");
    await ana.click("#ButtonRun");
    await ana.waitForFunction(() => /Join the class first/.test(
      document.getElementById("class-status").textContent));
    assert.equal(await description(ana), untouched);
    assert.equal(await period(ana), "–");
    // A nickname offered, at most 20 characters; ben takes the offer, the others type theirs.
    await click(ben, "Suggest a nickname");
    const offered = await ben.$eval("#nickname", (box) => box.value);
    assert.ok(offered.length >= 1 && offered.length <= 20, offered);
    assert.equal(await ben.$eval("#nickname", (box) => box.maxLength), 20);
    await click(ben, "Join class");
    await ben.waitForFunction(() => !document.getElementById("class-joined").hidden);
    // (A nickname a spreadsheet would read as a formula: the class CSV disarms it.)
    assert.equal(await join(ana, "Ana"), `Joined class ${code} as Ana`);
    assert.equal(await text(ben, "#class-joined"), `Joined class ${code} as ${offered}`);
    assert.equal(await join(cy, "=1+2", ` ${code.toLowerCase()} `), `Joined class ${code} as =1+2`);
    // Its address is now the class's join link, where a reload finds the seat again.
    assert.equal(cy.url(), link);
    // Seats in the order joined: ben came second.
    for (const [seat, nick] of [[1, offered], [2, "Ana"], [3, "=1+2"]]) {
      await waitForRow(teacher, seat, { 1: nick, 2: { match: "^connected since " }, 4: "0" });
    }
    const bySeat = [ben, ana, cy];
    const nickBySeat = [offered, "Ana", "=1+2"];

    // The same five values to all: in every window's track bars and fields, as if typed.
    await assign(teacher, { min: 5, max: 95, officers: 5, caught_change: 10, not_caught_change: 5 });
    // (The window starts with "05" in the last field: the assigned 5 is written "5".)
    for (const page of bySeat) await windowShows(page, ["5", "95", "5", "10", "5"]);
    // Every page starts from the window's start state: equal settings, equal pictures (the
    // plain page's board after the same Reset and Run).
    for (const page of bySeat) {
      await play(page, ["ButtonReset", "ButtonRun"]);
      assert.equal(await boardDigest(page), await boardDigest(page, workedBoard));
      await allSent(page, 2);
    }

    // One setting spread across the seats: officers 2, 6, 10 for seats 1, 2, 3.
    await assign(teacher, { min: 20, max: 80, officers: 5, caught_change: 7, not_caught_change: 4 },
      { name: "officers", from: 2, to: 10 });
    const spread = ["2", "6", "10"];
    for (const [k, page] of bySeat.entries()) {
      await windowShows(page, ["20", "80", spread[k], "7", "4"]);
    }
    // Each plays a new history with them; each student's own CSV is kept for the export.
    const ownCsv = [[], [], []];
    for (const [k, page] of bySeat.entries()) {
      await captureDownloads(page);
      await page.click("#download-csv");
      ownCsv[k].push(await lastDownload(page));
      await play(page, ["ButtonReset", "ButtonRun", "ButtonRun", "ButtonRun"]);
      await allSent(page, 6);
    }
    // The teacher's table: what each student's page shows, computed by the hub itself.
    for (const [k, page] of bySeat.entries()) {
      const violated = await text(page, "#number-violated");
      const caught = await text(page, "#number-caught");
      const row = await waitForRow(teacher, k + 1, { 4: "4", 5: violated, 6: caught });
      assert.equal(row[3], `20–80, ${spread[k]} officers, caught 7, not caught 4`);
      const mean = Number(row[7].replace(" %", ""));
      assert.ok(mean >= 0 && mean <= 100, row[7]);
    }
    // The chart: a line per student with a point per period since the page's launch, and the
    // last periods against the spread setting, the seat with more officers further right.
    await teacher.waitForFunction(() =>
      document.querySelectorAll("#chart-periods g.student path").length === 3 &&
      document.querySelectorAll("#chart-sweep g.student circle").length === 3);
    const xs = await teacher.$$eval("#chart-sweep g.student", (gs) => gs.map((g) =>
      [g.dataset.seat, Number(g.querySelector("circle").getAttribute("cx"))]));
    xs.sort((a, b) => a[1] - b[1]);
    assert.deepEqual(xs.map((x) => x[0]), ["1", "2", "3"]);

    // Pause: the windows' Reset and Run do nothing, and the page says why; then resume.
    await click(teacher, "Pause class");
    await teacher.waitForSelector("::-p-aria(Resume class)");
    await ana.waitForFunction(() => /paused/.test(document.getElementById("class-status").textContent));
    const held = await description(ana);
    await ana.click("#ButtonRun");
    await ana.click("#ButtonReset");
    assert.equal(await description(ana), held);
    assert.equal(await period(ana), "3");
    await click(teacher, "Resume class");
    await teacher.waitForSelector("::-p-aria(Pause class)");
    await ana.waitForFunction(() => !/paused/.test(document.getElementById("class-status").textContent));
    await play(ana, ["ButtonRun"]);
    await allSent(ana, 7);
    await waitForRow(teacher, 2, { 4: "5" });

    // Lock: a fourth student cannot join; unlocked, the button says so again.
    await click(teacher, "Lock joining");
    await teacher.waitForSelector("::-p-aria(Unlock joining)");
    const late = await openStudent(chromium.browser, link, policy);
    await tryJoin(late, "Late");
    await late.waitForFunction(() => /locked/.test(document.getElementById("class-status").textContent));
    assert.equal(await late.$eval("#class-joined", (p) => p.hidden), true);
    assert.equal(await teacher.$$eval("#seat-rows tr", (rows) => rows.length), 3);
    await late.context.close();
    await click(teacher, "Unlock joining");
    await teacher.waitForSelector("::-p-aria(Lock joining)");

    // Remove seat 3: its page is told, its token no longer works after a reload, and the
    // window is the student's own again.
    for (const [k, page] of bySeat.entries()) {
      await page.click("#download-csv");
      ownCsv[k].push(await lastDownload(page));
    }
    await click(teacher, "Remove =1+2");
    await cy.waitForFunction(() => /removed/.test(document.getElementById("class-status").textContent));
    await waitForRow(teacher, 3, { 2: "removed" });
    await cy.reload();
    await cy.waitForSelector("#class-status");
    await cy.waitForFunction(() => /closed/.test(document.getElementById("class-status").textContent));
    await play(cy, ["ButtonReset", "ButtonRun"]);
    assert.equal(await cy.$eval("#class-sent", (p) => p.hidden), true);

    // The class CSV: every seat's rows as its student's page gave them, after seat,student.
    await click(teacher, "Download class CSV");
    const classCsv = await lastDownload(teacher);
    const header = classCsv.slice(0, classCsv.indexOf("\n"));
    const ownHeader = ownCsv[0][0].slice(0, ownCsv[0][0].indexOf("\n"));
    assert.equal(header, `seat,student,${ownHeader}`);
    const expected = [];
    for (const [k, files] of ownCsv.entries()) {
      const nick = nickBySeat[k].startsWith("=") ? `'${nickBySeat[k]}` : nickBySeat[k];
      for (const row of files.flatMap(csvRows)) expected.push(`${k + 1},${nick},${row}`);
    }
    assert.deepEqual(csvRows(classCsv), expected);
    // Its metadata, as deterrence-batch writes one: the CSV's name, its rows and columns.
    await click(teacher, "Download metadata");
    const metadata = JSON.parse(await lastDownload(teacher));
    assert.equal(metadata.url, `${code}.csv`);
    assert.equal(metadata["schema:rowCount"], expected.length);
    assert.deepEqual(metadata.tableSchema.columns.map((c) => c.name), header.split(","));

    // End: the students are told; the teacher's controls are off, the data stays.
    await click(teacher, "End class");
    await ana.waitForFunction(() => /has ended/.test(document.getElementById("class-status").textContent));
    await teacher.waitForFunction(() => document.getElementById("pause").disabled);
    await play(ana, ["ButtonRun"]);
    assert.equal(await text(ana, "#class-sent"), "Sent to the class: all 7 clicks");

    for (const page of [teacher, ...students]) assert.deepEqual(page.errors, []);
    assert.deepEqual(policy, []);
    await teacher.close();
    for (const page of students) await page.context.close();
  });

  test("a nickname's markup shows as text; a student's page reaches no teacher control", async () => {
    const teacher = await openTeacher(chromium.browser, hub.teacher, policy);
    const { code, join: link } = await startClass(teacher);
    const key = new URL(hub.teacher).hash.replace(/^#key=/, "");
    const nick = "<img src=x><b>B</b>";
    const student = await openStudent(chromium.browser, link, policy);
    assert.equal(await join(student, nick), `Joined class ${code} as ${nick}`);
    const row = await waitForRow(teacher, 1, { 1: nick });
    assert.equal(row[1], nick);
    // What the page sends of a click: the values the window read, never a result.
    await student.$eval("#EditNumberOfOfficers", (e) => e.select());
    await student.keyboard.type("7");
    await student.click("#ButtonReset");
    await student.click("#ButtonRun");
    await allSent(student, 2);
    assert.deepEqual(student.sent.filter((m) => m.t === "act"), [
      { t: "act", seq: 1, kind: "reset", min: 5, max: 95 },
      { t: "act", seq: 2, kind: "run", officers: 7, caught_change: 10, not_caught_change: 5 }]);
    // In the table, the Remove button's name, and the chart's labels (the projector view
    // with its nicknames shown): text, and no element made of it (the student's page's own
    // history chart is an image of the program's SVG, and the teacher's QR code another).
    assert.ok(await teacher.$(`::-p-aria(Remove ${nick})`));
    // The projector view names the seats, not the students, until the switch is on.
    await click(teacher, "Projector view");
    await teacher.waitForFunction(() => Array.from(document.querySelectorAll("#charts text.name"),
      (t) => t.textContent).join() === "Seat 1,Seat 1");
    await click(teacher, "Show nicknames");
    await teacher.waitForFunction((nick) => Array.from(document.querySelectorAll("#charts text.name"))
      .some((t) => t.textContent === nick), {}, nick);
    for (const page of [teacher, student]) {
      assert.equal(await page.$$eval("main img:not(#qr, #chart > img), main b, #charts img, #charts b",
        (found) => found.length), 0);
    }

    // The student's page never holds the key, and what the teacher may do it cannot.
    assert.equal((await student.content()).includes(key), false);
    assert.equal(await student.evaluate((key) => JSON.stringify(localStorage).includes(key) ||
      JSON.stringify(sessionStorage).includes(key), key), false);
    const tried = await student.evaluate(async (code) => {
      const token = JSON.parse(localStorage.getItem(`deterrence-hub:${code}`)).token;
      const exports = await Promise.all([`/teach/export/${code}.csv`,
        `/teach/export/${code}-metadata.json`].map(async (path) => [
        (await fetch(path)).status,
        (await fetch(path, { headers: { Authorization: `Bearer ${token}` } })).status]));
      // The teacher's messages on a student's connection, with a seat's token and without
      // the key: each is refused or the connection closed, and nothing else comes back.
      const attempt = (messages) => new Promise((done) => {
        const socket = new WebSocket(new URL("/ws", location.href).href.replace(/^http/, "ws"));
        const heard = [];
        socket.onopen = () => messages.forEach((m) => socket.send(JSON.stringify(m)));
        socket.onmessage = (e) => heard.push(JSON.parse(e.data).t);
        socket.onclose = () => done({ heard, closed: true });
        setTimeout(() => { socket.close(); done({ heard, closed: false }); }, 3000);
      });
      return {
        token,
        exports,
        asSeat: await attempt([{ t: "hello", token, launch: "x" }, { t: "lock", locked: true },
          { t: "pause", paused: true }, { t: "remove", seat: 1 }, { t: "end" }]),
        badKey: await attempt([{ t: "teacher", key: token }, { t: "classes" }]),
      };
    }, code);
    for (const [plain, withToken] of tried.exports) {
      assert.ok(plain === 401 || plain === 403, String(plain));
      assert.ok(withToken === 401 || withToken === 403, String(withToken));
    }
    assert.equal(tried.asSeat.heard[0], "welcome");
    assert.ok(tried.asSeat.heard.slice(1).every((t) => t === "error"), tried.asSeat.heard.join());
    assert.deepEqual(tried.badKey, { heard: [], closed: true });
    // The teacher's page with a seat's token for a key, or none, shows no class and no control
    // that works.
    for (const fragment of [`#key=${tried.token}`, ""]) {
      const impostor = await student.context.newPage();
      await impostor.goto(new URL(`/teach${fragment}`, hub.teacher).href);
      await impostor.waitForFunction(() => /teacher's address/.test(
        document.getElementById("connection").textContent));
      assert.equal(await impostor.$eval("#class", (c) => c.hidden), true);
      assert.equal(await impostor.$$eval("#class-rows tr", (rows) => rows.length), 0);
      await impostor.close();
    }
    // Nothing changed: joining open, the class playing, the seat there.
    await click(teacher, "Leave projector view");
    assert.ok(await teacher.$("::-p-aria(Lock joining)"));
    assert.ok(await teacher.$("::-p-aria(Pause class)"));
    await waitForRow(teacher, 1, { 1: nick, 2: { match: "^connected" } });
    await student.click("#ButtonRun");
    await allSent(student, 3);
    const second = await openStudent(chromium.browser, link, policy);
    assert.equal(await join(second, "Second"), `Joined class ${code} as Second`);
    await waitForRow(teacher, 2, { 2: { match: "^connected since " } });
    // Gone: the row says since when.
    await second.context.close();
    await waitForRow(teacher, 2, { 1: "Second", 2: { match: "^away since \\d" } });

    for (const page of [teacher, student]) assert.deepEqual(page.errors, []);
    assert.deepEqual(policy, []);
    await teacher.close();
    await student.context.close();
  });
});
