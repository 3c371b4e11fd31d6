// The teacher's page of deterrence-hub: the key from the address's fragment, sent first over
// the WebSocket; classes started and reopened; a class's live table and chart, its controls,
// its export and its projector view. Every text the hub sends reaches the page as text only
// (textContent, attributes), never as markup. The messages are hub/PROTOCOL.md's.
"use strict";
(function () {
  var byId = function (id) { return document.getElementById(id); };
  var svgNs = "http://www.w3.org/2000/svg";

  // ---- The key: taken from the fragment, which is then cleared from the address bar (a
  // projector shows the address bar); kept for this tab only, so that a reload works. ----
  var key = new URLSearchParams(location.hash.slice(1)).get("key");
  try {
    if (key) sessionStorage.setItem("deterrence-hub-key", key);
    else key = sessionStorage.getItem("deterrence-hub-key");
  } catch (unavailable) {
    // Without storage the key lives as long as the page.
  }
  if (location.hash) history.replaceState(null, "", location.pathname + location.search);

  var state = null;          // the open class, as the hub last sent it
  var seats = new Map();     // seat number -> the seat's last row from the hub
  var rows = new Map();      // seat number -> its table row's cells
  var openCode = null;
  try {
    openCode = sessionStorage.getItem("deterrence-hub-class");
  } catch (unavailable) {}
  var socket = null, retry = null, attempts = 0, heard = false;
  var showNicknames = false;

  var make = function (tag, text, attributes) {
    var e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = String(text);
    Object.keys(attributes || {}).forEach(function (k) { e.setAttribute(k, attributes[k]); });
    return e;
  };
  var connection = function (text) { byId("connection").textContent = text; };
  var tell = function (text) { byId("action-status").textContent = text; };

  // ---- The connection, with the key first; reconnected with backoff (about 1 s growing to
  // 5 s, with jitter), and at once when the page is seen again ----
  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN) {
      socket.send(JSON.stringify(message));
      return true;
    }
    tell("Not connected to the hub: try again in a moment.");
    return false;
  }
  function connect() {
    clearTimeout(retry);
    retry = null;
    if (socket) return;
    if (!key) {
      connection("This page needs the teacher's address that deterrence-hub printed when it " +
        "started (the line \u201cTeacher page:\u201d, ending in #key=\u2026).");
      return;
    }
    var url = new URL("/ws", location.href);
    url.protocol = location.protocol === "https:" ? "wss:" : "ws:";
    var s = socket = new WebSocket(url.href);
    heard = false;
    s.addEventListener("open", function () {
      s.send(JSON.stringify({ t: "teacher", key: key }));
      s.send(JSON.stringify({ t: "classes" }));
      if (openCode) s.send(JSON.stringify({ t: "open", code: openCode }));
    });
    s.addEventListener("message", function (event) {
      var message;
      try {
        message = JSON.parse(event.data);
      } catch (garbled) {
        return;
      }
      if (!message || typeof message.t !== "string") return;
      if (!heard) {
        heard = true;
        attempts = 0;
        connection("Connected to the hub.");
      }
      received(message);
    });
    s.addEventListener("close", function () {
      if (socket !== s) return;
      socket = null;
      connection(heard ? "The connection to the hub was lost: connecting again…" :
        "The hub did not answer, or did not accept this page's key: trying again… (Open the " +
        "teacher's address that deterrence-hub printed.)");
      var delay = Math.min(5000, 1000 * Math.pow(1.6, attempts++)) * (0.75 + 0.5 * Math.random());
      retry = setTimeout(connect, delay);
    });
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "visible" && !socket) connect();
  });

  function received(m) {
    switch (m.t) {
      case "teacher":
        if (m.store === false) tell(storeText);
        return;
      case "classes": return showClasses(m.list || []);
      case "class": return showClass(m);
      case "seat": return showSeat(m);
      case "store":
        tell(m.ok ? "The store can be written again." : storeText);
        return;
      case "error":
        tell("The hub says: " + (m.message || m.code));
        if (m.code === "no-class" && openCode) keepOpen(null);
        return;
    }
  }

  var storeText = "The hub cannot write its store (a full disk?): it refuses the students' " +
    "clicks until it can.";

  // ---- The classes ----
  function showClasses(list) {
    var body = byId("class-rows");
    body.textContent = "";
    list.slice().sort(function (a, b) { return Number(b.created) - Number(a.created); })
      .forEach(function (c) {
        var tr = make("tr");
        tr.append(make("th", c.code, { scope: "row" }), make("td", when(c.created)),
          make("td", c.seats), make("td", c.ended ? "ended" : "open"));
        var cell = make("td");
        var open = make("button", "Open", { type: "button", "aria-label": "Open " + c.code });
        open.addEventListener("click", function () { send({ t: "open", code: c.code }); });
        cell.append(open);
        tr.append(cell);
        body.append(tr);
      });
    byId("class-list").hidden = !list.length;
    countSeats();
  }
  function keepOpen(code) {
    openCode = code;
    try {
      if (code) sessionStorage.setItem("deterrence-hub-class", code);
      else sessionStorage.removeItem("deterrence-hub-class");
    } catch (unavailable) {}
  }

  // A time the hub gives (seconds or milliseconds since 1970, or an ISO text) as the clock says it.
  function when(t) {
    if (t === undefined || t === null || t === "") return "";
    var date = typeof t === "number" ? new Date(t < 1e11 ? t * 1000 : t) : new Date(t);
    if (isNaN(date)) return String(t);
    var today = new Date().toDateString() === date.toDateString();
    return today ? date.toLocaleTimeString() : date.toLocaleString();
  }

  // ---- One class ----
  function showClass(c) {
    if (state && state.code !== c.code) {
      seats.clear();
      rows.clear();
      byId("seat-rows").textContent = "";
    }
    // The second panel is drawn against the setting last spread across this class's seats.
    var spread = c.assigned && c.assigned.spread && c.assigned.spread.name;
    var spreadBefore = state && state.code === c.code && state.assigned && state.assigned.spread &&
      state.assigned.spread.name;
    if (spread && spread !== spreadBefore && byId("sweep-setting").querySelector(
      'option[value="' + CSS.escape(spread) + '"]')) {
      byId("sweep-setting").value = spread;
    }
    var listed = Array.from(byId("class-rows").querySelectorAll("th")).some(function (th) {
      return th.textContent === c.code;
    });
    state = c;
    keepOpen(c.code);
    if (!listed) send({ t: "classes" });  // a class just started joins the list
    byId("class").hidden = false;
    byId("class-chart").hidden = false;
    byId("class-code").textContent = c.code;
    byId("join-code").textContent = c.code;
    var link = byId("join-link");
    link.textContent = c.join;
    link.href = /^https?:\/\//.test(c.join) ? c.join : "#";
    var qr = byId("qr");
    var qrSource = "/class/" + encodeURIComponent(c.code) + "/qr.svg";
    if (qr.getAttribute("src") !== qrSource) qr.src = qrSource;
    byId("class-state").textContent = c.ended ? "This class has ended: its data stays, to " +
      "download." : (c.locked ? "Joining is locked" : "Joining is open") + "; " +
      (c.paused ? "the class is paused." : "the class is playing.");
    if (c.store === false) tell(storeText);
    byId("lock").textContent = c.locked ? "Unlock joining" : "Lock joining";
    byId("pause").textContent = c.paused ? "Resume class" : "Pause class";
    ["lock", "pause", "end", "assign-settings"].forEach(function (id) { byId(id).disabled = !!c.ended; });
    (c.seats || []).forEach(function (s) { seats.set(s.seat, s); });
    Array.from(seats.keys()).forEach(function (n) {
      if (!(c.seats || []).some(function (s) { return s.seat === n; })) seats.delete(n);
    });
    Array.from(rows.keys()).forEach(function (n) {
      if (!seats.has(n)) {
        rows.get(n).row.remove();
        rows.delete(n);
      }
    });
    seats.forEach(updateRow);
    byId("no-students").hidden = seats.size > 0;
    countSeats();
    drawSoon();
  }
  // The open class's line in the list of classes keeps its number of students.
  function countSeats() {
    Array.from(byId("class-rows").rows).forEach(function (tr) {
      if (state && tr.cells[0].textContent === state.code) tr.cells[2].textContent = String(seats.size);
    });
  }
  function showSeat(s) {
    if (!state) return;
    if (s.code !== undefined && s.code !== state.code) return;
    seats.set(s.seat, s);
    updateRow(s);
    byId("no-students").hidden = true;
    countSeats();
    drawSoon();
  }

  var settingsText = function (s) {
    if (!s) return "–";
    return s.min + "–" + s.max + ", " + s.officers + " officers, caught " + s.caught_change +
      ", not caught " + s.not_caught_change;
  };
  var number = function (v) { return v === undefined || v === null ? "–" : String(v); };

  // Each row is made once and its cells updated in place: a focused Remove button stays focused.
  function updateRow(s) {
    var r = rows.get(s.seat);
    if (!r) {
      r = { row: make("tr"), cells: [] };
      r.cells.push(make("th", null, { scope: "row" }));
      for (var i = 0; i < 7; ++i) r.cells.push(make("td"));
      var last = make("td");
      r.remove = make("button", "Remove", { type: "button" });
      r.remove.addEventListener("click", function () { send({ t: "remove", seat: s.seat }); });
      last.append(r.remove);
      r.cells.forEach(function (cell) { r.row.append(cell); });
      r.row.append(last);
      rows.set(s.seat, r);
      var body = byId("seat-rows"), after = null;
      rows.forEach(function (other, n) { if (n > s.seat && (!after || n < after.n)) after = { n: n, row: other.row }; });
      body.insertBefore(r.row, after ? after.row : null);
    }
    var values = [s.seat, s.nick,
      s.removed ? "removed" : (s.connected ? "connected" : "away") + (s.since ? " since " + when(s.since) : ""),
      settingsText(s.settings), number(s.periods), number(s.violated), number(s.caught),
      typeof s.mean === "number" ? s.mean.toFixed(1) + " %" : number(s.mean)];
    values.forEach(function (v, i) {
      if (r.cells[i].textContent !== String(v)) r.cells[i].textContent = v;
    });
    r.row.classList.toggle("removed", !!s.removed);
    r.row.classList.toggle("away", !s.connected);
    r.remove.setAttribute("aria-label", "Remove " + s.nick);
    r.remove.hidden = !!s.removed;
    r.remove.disabled = !!(state && state.ended);
  }

  // ---- The class's chart: each student's violated per period, and each one's last period
  // against the setting spread across the seats ----
  var palette = ["#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#000000",
    "#F0E442"];
  var drawing = false;
  function drawSoon() {
    if (drawing) return;
    drawing = true;
    requestAnimationFrame(function () {
      drawing = false;
      draw();
    });
  }
  function svgElement(tag, attributes, text) {
    var e = document.createElementNS(svgNs, tag);
    Object.keys(attributes).forEach(function (k) { e.setAttribute(k, attributes[k]); });
    if (text !== undefined) e.textContent = String(text);
    return e;
  }
  // Axes of a panel 600 x 360: left 70, right 580, top 20, bottom 300.
  var box = { left: 70, right: 580, top: 20, bottom: 300 };
  function axes(svg, xFrom, xTo, xTitle, yTitle) {
    var ticks = function (from, to, count) {
      var span = Math.max(to - from, 1), raw = span / count, power = Math.pow(10, Math.floor(Math.log10(raw)));
      // Every axis counts whole things (periods, probationers, settings): whole steps.
      var step = Math.max(1, [1, 2, 5, 10].map(function (m) { return m * power; })
        .find(function (s) { return s >= raw; }));
      var out = [];
      for (var v = Math.ceil(from / step) * step; v <= to + 1e-9; v += step) out.push(Math.round(v * 1e6) / 1e6);
      return out;
    };
    var x = function (v) { return box.left + (xTo === xFrom ? 0.5 : (v - xFrom) / (xTo - xFrom)) * (box.right - box.left); };
    var y = function (v) { return box.bottom - v / 100 * (box.bottom - box.top); };
    ticks(0, 100, 5).forEach(function (v) {
      svg.append(svgElement("line", { x1: box.left, x2: box.right, y1: y(v), y2: y(v), stroke: "#dddddd" }));
      svg.append(svgElement("text", { x: box.left - 8, y: y(v), dy: "0.35em", "text-anchor": "end", class: "tick" }, v));
    });
    ticks(xFrom, xTo, 6).forEach(function (v) {
      svg.append(svgElement("text", { x: x(v), y: box.bottom + 24, "text-anchor": "middle", class: "tick" }, v));
    });
    svg.append(svgElement("path", { d: "M" + box.left + " " + box.top + "V" + box.bottom + "H" + box.right,
      fill: "none", stroke: "#333333", "stroke-width": 2 }));
    svg.append(svgElement("text", { x: (box.left + box.right) / 2, y: box.bottom + 52, "text-anchor": "middle", class: "title" }, xTitle));
    svg.append(svgElement("text", { transform: "translate(18 " + (box.top + box.bottom) / 2 + ") rotate(-90)",
      "text-anchor": "middle", class: "title" }, yTitle));
    return { x: x, y: y };
  }
  var settingNames = { min: "Minimum violation probability", max: "Maximum violation probability",
    officers: "Number of officers", caught_change: "Caught probability change",
    not_caught_change: "Not caught probability change" };
  function label(s) {
    var projecting = document.body.classList.contains("projector");
    return projecting && !showNicknames ? "Seat " + s.seat : s.nick;
  }
  function draw() {
    var shown = Array.from(seats.values()).filter(function (s) { return !s.removed; })
      .sort(function (a, b) { return a.seat - b.seat; });
    var colour = function (s) { return palette[(s.seat - 1 + palette.length) % palette.length]; };

    var periods = byId("chart-periods");
    var longest = 1;
    shown.forEach(function (s) { longest = Math.max(longest, (s.series || []).length); });
    var svg = svgElement("svg", { viewBox: "0 0 720 360", class: "chart" });
    var at = axes(svg, 1, Math.max(longest, 2), "Period", "Violated (of 100)");
    var names = [];  // each line's name at its last point, moved apart where they would overlap
    shown.forEach(function (s) {
      var series = s.series || [];
      if (!series.length) return;
      var d = series.map(function (v, i) { return (i ? "L" : "M") + at.x(i + 1).toFixed(1) + " " + at.y(v).toFixed(1); }).join("");
      var g = svgElement("g", { class: "student", "data-seat": s.seat });
      g.append(svgElement("path", { d: d, fill: "none", stroke: colour(s), "stroke-width": 3, "stroke-linejoin": "round" }));
      var lastX = at.x(series.length), lastY = at.y(series[series.length - 1]);
      g.append(svgElement("circle", { cx: lastX, cy: lastY, r: 4, fill: colour(s) }));
      var tag = svgElement("text", { x: lastX + 8, dy: "0.35em", class: "name", fill: colour(s) }, label(s));
      names.push({ element: tag, y: lastY });
      g.append(tag);
      svg.append(g);
    });
    names.sort(function (a, b) { return a.y - b.y; });
    names.forEach(function (n, i) {
      if (i && n.y < names[i - 1].y + 16) n.y = names[i - 1].y + 16;
      n.element.setAttribute("y", n.y.toFixed(1));
    });
    periods.replaceChildren(svg);
    periods.setAttribute("aria-label", "Violated per period: " + (shown.length ? shown.map(function (s) {
      return label(s) + " " + (s.series || []).join(", ");
    }).join("; ") : "no student yet"));

    var name = byId("sweep-setting").value;
    var sweep = byId("chart-sweep");
    var points = shown.filter(function (s) { return s.settings && typeof s.violated === "number" && s.periods; });
    var values = points.map(function (s) { return Number(s.settings[name]); });
    var from = values.length ? Math.min.apply(null, values) : 0, to = values.length ? Math.max.apply(null, values) : 10;
    // A margin either side, so that the first and last seats' points stand clear of the axes.
    var margin = Math.max(1, Math.round((to - from) * 0.06));
    from -= margin;
    to += margin;
    var svg2 = svgElement("svg", { viewBox: "0 0 720 360", class: "chart" });
    var at2 = axes(svg2, from, to, settingNames[name], "Violated in the last period");
    points.forEach(function (s) {
      var g = svgElement("g", { class: "student", "data-seat": s.seat });
      var px = at2.x(Number(s.settings[name])), py = at2.y(s.violated);
      g.append(svgElement("circle", { cx: px, cy: py, r: 7, fill: colour(s) }));
      g.append(svgElement("text", { x: px + 10, y: py, dy: "0.35em", class: "name", fill: colour(s) }, label(s)));
      svg2.append(g);
    });
    sweep.replaceChildren(svg2);
    sweep.setAttribute("aria-label", "Each student's last period against " + settingNames[name] + ": " +
      (points.length ? points.map(function (s) {
        return label(s) + " " + s.settings[name] + ", violated " + s.violated;
      }).join("; ") : "no period played yet"));
  }

  // ---- The controls ----
  byId("start-class").addEventListener("click", function () { send({ t: "start" }); });
  byId("lock").addEventListener("click", function () {
    if (state) send({ t: "lock", locked: !state.locked });
  });
  byId("pause").addEventListener("click", function () {
    if (state) send({ t: "pause", paused: !state.paused });
  });
  byId("end").addEventListener("click", function () {
    if (state) send({ t: "end" });
  });
  var spreadName = byId("spread-name");
  spreadName.addEventListener("change", function () {
    byId("spread-from").disabled = byId("spread-to").disabled = !spreadName.value;
  });
  byId("assign").addEventListener("submit", function (event) {
    event.preventDefault();
    if (!state) return;
    var settings = {}, wrong = [];
    Object.keys(settingNames).forEach(function (k) {
      var input = byId("set-" + k);
      var v = Number(input.value);
      var bad = input.value.trim() === "" || !Number.isInteger(v) ||
        ((k === "min" || k === "max") && (v < 0 || v > 100));
      input.setAttribute("aria-invalid", bad ? "true" : "false");
      if (bad) wrong.push(settingNames[k]);
      settings[k] = v;
    });
    var message = { t: "assign", settings: settings };
    if (spreadName.value) {
      var from = Number(byId("spread-from").value), to = Number(byId("spread-to").value);
      if (!Number.isInteger(from) || !Number.isInteger(to)) wrong.push("the spread's From and To");
      message.spread = { name: spreadName.value, from: from, to: to };
    }
    if (wrong.length) {
      byId("assign-status").textContent = "Whole numbers needed (probabilities 0 to 100): " + wrong.join(", ") + ".";
      return;
    }
    if (send(message)) {
      byId("assign-status").textContent = message.spread ? "Assigned: " +
        settingNames[message.spread.name].toLowerCase() + " spread from " + message.spread.from +
        " to " + message.spread.to + " across the seats." : "Assigned to every student.";
      if (message.spread) {
        byId("sweep-setting").value = message.spread.name;
        drawSoon();
      }
    }
  });
  byId("sweep-setting").addEventListener("change", drawSoon);

  // The class's files, fetched with the key in a header (never in an address), then saved
  // under the hub's names for them (the metadata names its CSV file as CODE.csv).
  function download(suffix) {
    if (!state) return;
    var code = state.code;
    fetch("/teach/export/" + encodeURIComponent(code) + suffix, {
      headers: { Authorization: "Bearer " + key }, cache: "no-store"
    }).then(function (response) {
      if (!response.ok) throw new Error(response.status + " " + response.statusText);
      return response.blob();
    }).then(function (blob) {
      var a = document.createElement("a");
      a.href = URL.createObjectURL(blob);
      a.download = code + suffix;
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
      tell("Downloaded " + a.download + ".");
    }).catch(function (error) {
      tell("The download failed: " + error.message);
    });
  }
  byId("download-class-csv").addEventListener("click", function () { download(".csv"); });
  byId("download-metadata").addEventListener("click", function () {
    download("-metadata.json");
  });

  // ---- The projector view: the code, the QR code and the chart in large type; nicknames
  // hidden unless the switch shows them ----
  function projector(on) {
    document.body.classList.toggle("projector", on);
    byId("projector-bar").hidden = !on;
    (on ? byId("show-nicknames") : byId("projector-on")).focus();
    drawSoon();
  }
  byId("projector-on").addEventListener("click", function () { projector(true); });
  byId("projector-off").addEventListener("click", function () { projector(false); });
  byId("show-nicknames").addEventListener("click", function () {
    showNicknames = !showNicknames;
    byId("show-nicknames").setAttribute("aria-checked", String(showNicknames));
    drawSoon();
  });
  addEventListener("keydown", function (event) {
    if (event.key === "Escape" && document.body.classList.contains("projector")) projector(false);
  });

  connect();
})();
