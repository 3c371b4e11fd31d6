// deterrence-hub killed with kill -9 in the middle of a class, with real browsers: the same
// command again prints the same teacher URL and keeps the same class; every acknowledged period
// is still there, none counted twice; the students' pages reconnect by themselves (a page hidden
// meanwhile, as on a locked phone, as soon as it is seen again), send what they played while
// the hub was down, and go on. That they are back within 10 s is read from each page's own
// schedule, not from the clock: every delay it scheduled between attempts is at most 6.25 s
// (1 s growing to 5 s, a quarter of jitter), and a page seen again tries at once.
// Usage: node web_hub_restart_test.mjs <deterrence-hub> <page folder>
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join as joinPath } from "node:path";
import { launch } from "./browser.mjs";
import {
  allSent, captureDownloads, csvRows, freePort, join, lastDownload, openStudent, openTeacher,
  startClass, startHub, stopHub, waitForRow,
} from "./hub.mjs";

const [hubBinary, pageFolder] = process.argv.slice(2);

let hub, chromium, data;
before(async () => {
  data = mkdtempSync(joinPath(tmpdir(), "deterrence-hub-test-"));
  chromium = await launch();
});
after(async () => {
  await chromium?.close();
  if (hub) await stopHub(hub);
  if (data) rmSync(data, { recursive: true, force: true });
});

// Clicks the window's button and waits for the page to have played it.
async function play(page, id) {
  const before = await page.$eval("#number-period", (d) => d.textContent);
  await page.click(`#${id}`);
  await page.waitForFunction((id, before) => {
    const now = document.getElementById("number-period").textContent;
    return id === "ButtonReset" ? now === "0" : now !== before;
  }, {}, id, before);
}
const waiting = (page) => page.$eval("#class-sent", (p) => p.textContent);
// The page's reconnection schedule: the delays it scheduled (ms), and why it tried at once.
const schedule = (page) => page.evaluate(() => Module.hub.schedule());
// However long a loaded machine takes: the bound is the page's schedule, checked below.
const untimed = { timeout: 0 };

test("kill -9 mid-class, the same command again: nothing acknowledged is lost", async () => {
  const policy = [];
  const port = await freePort();
  const command = ["--listen", `127.0.0.1:${port}`, "--data", data, "--web", pageFolder];
  hub = await startHub(hubBinary, command);
  const firstUrl = hub.teacher;
  const teacher = await openTeacher(chromium.browser, hub.teacher, policy);
  const { code, join: link } = await startClass(teacher);
  const students = [];
  for (const nick of ["Ada", "Bo", "Cleo"]) {
    const page = await openStudent(chromium.browser, link, policy);
    await join(page, nick);
    students.push(page);
  }
  // A Reset and two periods each, all acknowledged.
  for (const page of students) {
    for (const id of ["ButtonReset", "ButtonRun", "ButtonRun"]) await play(page, id);
    await allSent(page, 3);
  }
  for (let seat = 1; seat <= 3; ++seat) await waitForRow(teacher, seat, { 4: "2" });

  // Cleo's phone will be locked through the restart: her page's timers of a second or more
  // never fire (as in a page the phone has put to sleep), so only her page being seen again
  // can bring her back.
  const [, , cleo] = students;
  await cleo.evaluate(() => {
    const start = window.setTimeout;
    window.setTimeout = (f, ms, ...rest) => (ms >= 700 ? 0 : start(f, ms, ...rest));
  });

  // kill -9: the pages see the connection go; the periods played meanwhile wait, shown as
  // not sent (Ada plays more than the page sends at once, and more than the hub reads from a
  // page in a burst).
  await stopHub(hub, "SIGKILL");
  assert.equal((await hub.exited).signal, "SIGKILL");
  await teacher.waitForFunction(() => /lost/.test(document.getElementById("connection").textContent));
  const whileDown = [70, 1, 1];
  for (const [k, page] of students.entries()) {
    for (let i = 0; i < whileDown[k]; ++i) await play(page, "ButtonRun");
    assert.equal(await waiting(page),
      `Sent to the class: 3 of ${3 + whileDown[k]} clicks (${whileDown[k]} waiting)`);
  }

  // Ada's and Bo's pages retry by their schedule: each has had attempts fail while the hub
  // was down, so what brings them back is a scheduled attempt. Ada's has grown to its longest
  // delay (the sixth: 1 s × 1.6⁵ is past 5 s).
  for (const [k, page] of students.slice(0, 2).entries()) {
    await page.waitForFunction((n) =>
      Module.hub.schedule().filter((entry) => typeof entry === "number").length >= n,
    untimed, [6, 2][k]);
  }

  const lockScreen = await cleo.context.newPage();
  await lockScreen.bringToFront();
  await cleo.waitForFunction(() => document.visibilityState === "hidden");

  // The same command again: the same teacher URL; every page is back by itself and what
  // waited is acknowledged. Cleo's, when it is seen again: her timers never fire, so only the
  // attempt made at once can bring her back.
  hub = await startHub(hubBinary, command);
  assert.equal(hub.teacher, firstUrl);
  await Promise.all(students.slice(0, 2).map((page, k) =>
    allSent(page, 3 + whileDown[k], untimed)));
  assert.equal(await waiting(cleo), "Sent to the class: 3 of 4 clicks (1 waiting)");
  const hidden = (await schedule(cleo)).length;
  await cleo.bringToFront();
  await allSent(cleo, 3 + whileDown[2], untimed);
  assert.deepEqual((await schedule(cleo)).slice(hidden), ["visible"]);
  await lockScreen.close();
  await teacher.waitForFunction(() => /^Connected/.test(document.getElementById("connection").textContent),
    untimed);
  // Within 10 s of the hub's return: no page ever waited more than 6.25 s between attempts,
  // and the first wait after a connection was lost was about 1 s.
  for (const page of students) {
    const delays = (await schedule(page)).filter((entry) => typeof entry === "number");
    assert.ok(delays.length >= 1);
    assert.ok(delays.every((ms) => ms > 0 && ms <= 6250), `delays: ${delays}`);
    assert.ok(delays[0] <= 1250, `the first delay: ${delays[0]}`);
  }
  const ada = (await schedule(students[0])).filter((entry) => typeof entry === "number");
  assert.ok(ada.length >= 6 && ada.slice(5).every((ms) => ms >= 3750), `Ada's delays: ${ada}`);
  assert.equal(await teacher.$eval("#join-code", (c) => c.textContent), code);
  // Every period once: two before the kill, one that waited; then the class goes on.
  for (const [k, periods] of whileDown.entries()) {
    await waitForRow(teacher, k + 1, { 4: String(2 + periods) });
  }
  for (const [k, page] of students.entries()) {
    await play(page, "ButtonRun");
    await allSent(page, 4 + whileDown[k]);
  }
  for (const [k, periods] of whileDown.entries()) {
    await waitForRow(teacher, k + 1, { 2: { match: "^connected" }, 4: String(3 + periods) });
  }

  // The class CSV, from the teacher's page opened again at the printed URL: each student's
  // own rows, row for row.
  const again = await openTeacher(chromium.browser, hub.teacher, policy);
  await (await again.$(`::-p-aria(Open ${code})`)).click();
  await again.waitForFunction((code) => document.getElementById("join-code").textContent === code,
    {}, code);
  await captureDownloads(again);
  await (await again.$("::-p-aria(Download class CSV)")).click();
  const classRows = csvRows(await lastDownload(again));
  const expected = [];
  for (const [k, page] of students.entries()) {
    await captureDownloads(page);
    await page.click("#download-csv");
    for (const row of csvRows(await lastDownload(page))) {
      expected.push(`${k + 1},${["Ada", "Bo", "Cleo"][k]},${row}`);
    }
  }
  assert.deepEqual(classRows, expected);
  assert.equal(expected.length, 3 * 3 + whileDown.reduce((a, b) => a + b));
  assert.deepEqual(policy, []);
  for (const page of [teacher, again, ...students]) assert.deepEqual(page.errors ?? [], []);
});
