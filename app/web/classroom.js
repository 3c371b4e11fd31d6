// The classroom page around the window: the numbers the board shows in large type and a
// polite announcement of them after each Reset and Run, the history since the last Reset as
// a chart and a table, its CSV and the board's PNG, the settings in the page's address and
// a link to copy, and the key to the board. (The window's place and scale on the screen, and
// the program's side of all this, are set up by index.html before the window's first frame;
// this script runs after it.)
// Everything it shows it is told by the program (Module.classroom below); it computes no
// part of the model and never reads the window's pixels off the screen.
"use strict";
(function () {
  var here = document.currentScript && document.currentScript.src || location.href;
  var byId = function (id) { return document.getElementById(id); };
  var last = null;  // the last facts the program sent
  var shades = [];  // the board's red for 0, 10, ... 100 percent points

  // ---- The numbers ----
  var dash = "–";
  function showFacts(facts) {
    last = facts;
    var drawn = facts.drawn;
    byId("number-period").textContent = drawn ? facts.period : dash;
    byId("number-violated").textContent = drawn ? facts.violated : dash;
    byId("number-caught").textContent = drawn ? facts.caught : dash;
    byId("number-chances").textContent = !drawn ? dash : facts.least === facts.most ?
      facts.least + " %" : facts.least + "–" + facts.most + " %";
    byId("number-min").textContent = facts.min;
    byId("number-max").textContent = facts.max;
    byId("number-officers").textContent = facts.officers;
    byId("number-caught-change").textContent = facts.caught_change;
    byId("number-not-caught-change").textContent = facts.not_caught_change;
    byId("link").href = link(facts);
    dispatchEvent(new CustomEvent("page-facts", { detail: facts }));  // (experiments.js)
  }
  function announce(facts) {
    var text = (facts.period ? "Period " + facts.period : "Reset") + ": " + facts.description + ".";
    var region = byId("announcement");
    region.textContent = "";  // the same words again are announced again
    setTimeout(function () { region.textContent = text; }, 50);
  }

  // ---- The history ----
  // Each period's row: the period, what it showed and the five settings it was played with
  // (as the program tells them, in the order of the window's labels).
  function showPeriod(facts, period) {
    var body = byId("history-rows");
    if (!period) {  // a Reset: a new history
      body.textContent = "";
    } else {
      var tr = document.createElement("tr");
      [facts.period, facts.violated, facts.caught].concat(facts.played_with).forEach(function (value, i) {
        var cell = document.createElement(i ? "td" : "th");
        if (!i) cell.scope = "row";
        cell.textContent = value;
        tr.append(cell);
      });
      body.append(tr);
    }
    Module._PageSendChart();
  }
  // deterrence-batch's script and compiled code, fetched once for the chart and the
  // experiments (experiments.js starts its workers from the same code, where it does not run
  // the program on threads). Dropped if either did not arrive, to be asked again.
  var batchCode = null;
  function plainBatchCode() {
    if (batchCode) return batchCode;
    var mine = batchCode = Promise.all([
      fetch("deterrence-batch.js").then(function (r) {
        if (!r.ok) throw new Error("deterrence-batch.js: " + r.status);
        return r.text();
      }),
      pageCompile("deterrence-batch.wasm"),
    ]);
    mine.catch(function () { if (batchCode === mine) batchCode = null; });
    return mine;
  }
  // The chart as deterrence-batch --plot draws it, with each change of settings marked: the
  // program's own drawing, not a copy of it. The page's program sends the history as text,
  // and deterrence-batch draws it in a Web Worker of the chart's own (batch/web/pre.js), so
  // that the page's program, downloaded before the window's first frame, carries no chart
  // code; deterrence-batch is fetched with the first chart. While a chart is being drawn the
  // box says it is busy, and an answer to an earlier history than the last is dropped. Shown
  // as an image of the program's file (as the experiments' chart), never taken into the page
  // as markup; its text says what it shows, and where the settings changed.
  var chartWorker = null, chartAsked = 0;
  function drawChart(text) {
    if (!chartWorker) {
      chartWorker = plainBatchCode().then(function (parts) {
        var url = URL.createObjectURL(new Blob([parts[0]], { type: "text/javascript" }));
        var w = { worker: new Worker(url), calls: {} };
        setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
        w.worker.onmessage = function (event) {
          var call = w.calls[event.data.id];
          delete w.calls[event.data.id];
          if (call) call.resolve(event.data.svg);
        };
        // A worker that failed (its memory refused, say) answers nothing more: what was asked
        // of it fails, and the next chart starts another.
        w.worker.onerror = function (event) {
          event.preventDefault();
          if (chartWorker === mine) chartWorker = null;
          w.worker.terminate();
          Object.keys(w.calls).forEach(function (id) { w.calls[id].reject(new Error(event.message)); });
        };
        w.worker.postMessage({ wasm: parts[1] });
        return w;
      });
      var mine = chartWorker;
      // Not there (a broken download): asked again with the next chart.
      mine.catch(function () { if (chartWorker === mine) chartWorker = null; });
    }
    var id = ++chartAsked;
    return chartWorker.then(function (w) {
      return new Promise(function (resolve, reject) {
        w.calls[id] = { resolve: resolve, reject: reject };
        w.worker.postMessage({ id: id, chart: text });
      });
    }).then(function (svg) { return id === chartAsked ? svg : null; },
      function (error) { if (id === chartAsked) throw error; return null; });
  }
  function showChart(text) {
    var box = byId("chart");
    if (!text) {
      ++chartAsked;
      box.textContent = "";
      box.removeAttribute("aria-busy");
      return;
    }
    box.setAttribute("aria-busy", "true");
    drawChart(text).then(function (svg) {
      if (svg === null) return;  // a later history's chart is on its way
      box.removeAttribute("aria-busy");
      box.textContent = "";
      if (svg) showSvg(box, svg);
    }, function () {
      box.removeAttribute("aria-busy");
      box.textContent = "The chart could not be drawn: deterrence-batch did not load. The table below gives the same numbers.";
    });
  }
  function showSvg(box, svg) {
    var drawing = new DOMParser().parseFromString(svg, "image/svg+xml");
    var title = drawing.querySelector("text.title");
    var changes = [];
    Array.prototype.forEach.call(drawing.querySelectorAll("g.span"),
      function (span) {
        var label = span.getAttribute("data-label");
        if (label && changes.indexOf(label) < 0) changes.push(label);
      });
    var image = document.createElement("img");
    image.alt = (title ? title.textContent : "The history's chart") +
      (changes.length ? "; the settings changed: " + changes.join("; ") : "") +
      ". The table below gives the same numbers and each period's settings.";
    image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg);
    box.append(image);
  }
  // The window's labels of its five settings, where the page names them.
  function showLabels(labels) {
    labels.forEach(function (label, k) {
      Array.prototype.forEach.call(document.querySelectorAll('[data-setting="' + k + '"]'),
        function (e) { e.textContent = label; });
    });
  }

  // ---- Downloads ----
  function save(blob, name) {
    var a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  }
  function boardPng(pixels, width, height) {
    var canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
    return new Promise(function (done) { canvas.toBlob(done, "image/png"); });
  }

  // ---- The link ----
  var settingNames = [["min", "min"], ["max", "max"], ["officers", "officers"],
    ["caught", "caught_change"], ["notcaught", "not_caught_change"]];
  // The window's settings, and whatever else the page's address holds (the experiment). Built
  // on the whole address: a file opened from a disk has the origin "null" in some browsers.
  function link(facts) {
    var url = new URL(location.href);
    url.searchParams.delete("view");  // the projector view is the teacher's, not the settings'
    settingNames.forEach(function (n) { url.searchParams.set(n[0], String(facts[n[1]])); });
    url.hash = "";
    return url.href;
  }
  // To the clipboard where the browser lets the page write there; else the link is shown
  // whole and selected, to be copied by hand.
  function copyLink() {
    var anchor = byId("link"), status = byId("link-status");
    var text = last ? (anchor.href = link(last)) : anchor.href;
    var copied = function () { status.textContent = "Link copied"; };
    var byHand = function () {
      anchor.textContent = text;
      getSelection().selectAllChildren(anchor);
      status.textContent = "Copy the selected link";
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(copied, byHand);
    } else {
      byHand();
    }
  }

  // ---- The projector view ----
  // The window, the numbers and the chart on one screen (index.html's pageFit scales the
  // window for it); the page's address says so, for a link that opens in it; Escape returns.
  function setPresent(on) {
    document.documentElement.classList.toggle("present", on);
    var button = byId("present");
    button.setAttribute("aria-pressed", String(on));
    button.textContent = on ? "Leave (Escape)" : "Present";
    var query = new URLSearchParams(location.search);
    if (on) query.set("view", "present");
    else query.delete("view");
    var search = query.toString();
    history.replaceState(history.state, "", location.pathname + (search ? "?" + search : "") +
      location.hash);
    pageFit();
    dispatchEvent(new Event("page-view"));
  }

  // ---- The key to the board, in the board's own colours ----
  function drawKey() {
    var box = byId("key-shades");
    box.textContent = "";
    shades.forEach(function (colour, i) {
      var swatch = document.createElement("span");
      swatch.className = "shade";
      swatch.style.backgroundColor = colour;
      var label = document.createElement("span");
      label.textContent = String(10 * i);
      label.setAttribute("aria-hidden", "true");
      swatch.append(label);
      box.append(swatch);
    });
    var cell = function (id, disc) {
      var c = byId(id).getContext("2d");
      c.fillStyle = "#000";
      c.fillRect(0, 0, 35, 35);
      c.fillStyle = shades[5];
      c.fillRect(1, 1, 33, 33);
      if (!disc) return;
      var r = disc === "#fff" ? 14.5 : 16.5;
      c.beginPath();
      c.ellipse(17.5, 17.5, r, r, 0, 0, 2 * Math.PI);
      c.fillStyle = "#000";
      c.fill();
      c.beginPath();
      c.ellipse(17.5, 17.5, r - 1, r - 1, 0, 0, 2 * Math.PI);
      c.fillStyle = disc;
      c.fill();
    };
    cell("key-plain", null);
    cell("key-violated", "#fff");
    cell("key-caught", "#000");
  }

  // ---- What the program tells the page ----
  var pendingPng = null;
  // The page's style sheet is switched on as this script starts, which index.html does once
  // the window's first frame is on the screen; once the sheet is in, the page's content
  // beside and below the window is shown, and the program is asked for its first facts, for
  // the numbers and the key, so that the page's additions never delay the window. It is
  // switched on from a task of its own: from a frame's callbacks (where the single file runs
  // this script), the sheet's load and the page's layout ran before the next frame could
  // begin. (The single file has the sheet inline, on from the start.)
  var ready = false;
  function styled(then) {
    var sheet = byId("page-style");
    var shown = function () {
      var pending = byId("page-pending");
      if (pending) pending.remove();
      then();
      dispatchEvent(new Event("page-shown"));  // for what joins the page after (experiments.js)
    };
    if (!sheet || !sheet.disabled) return shown();
    var once = function () {
      sheet.removeEventListener("load", once);
      sheet.removeEventListener("error", once);
      shown();
    };
    sheet.addEventListener("load", once);
    sheet.addEventListener("error", once);
    sheet.disabled = false;
  }
  function show() {
    setTimeout(function () {
      styled(function () {
        ready = true;
        Module._PageSendFacts();  // with the board's reds, for the key
        drawKey();
      });
    }, 0);
  }
  Module.classroom = {
    // A download of the blob under the name (the page's experiments save theirs so too).
    save: save,
    // deterrence-batch's script and compiled code (as [text, WebAssembly.Module]), fetched once.
    batchCode: plainBatchCode,
    // The facts the program sent last (the window's settings, for the experiments' form).
    lastFacts: function () { return last; },
    facts: function (facts) {
      if (facts.shades) shades = facts.shades;
      if (facts.labels) showLabels(facts.labels);
      if (ready) showFacts(facts);
    },
    played: function (facts, period) {
      showFacts(facts);
      showPeriod(facts, period);
      announce(facts);
    },
    text: function (kind, text) {
      if (kind === "csv") save(new Blob([text], { type: "text/csv" }), "deterrence-history.csv");
      if (kind === "chart") showChart(text);
    },
    board: function (pixels, width, height) {
      if (pendingPng) pendingPng(boardPng(pixels, width, height));
    },
    // The board's PNG, as the download gives it (for the page's tests too).
    boardPng: function () {
      return new Promise(function (done) {
        pendingPng = done;
        Module._PageSendBoard();
        pendingPng = null;
      });
    }
  };

  function attach() {
    show();
    byId("download-csv").addEventListener("click", function () { Module._PageSendCsv(); });
    byId("download-png").addEventListener("click", function () {
      Module.classroom.boardPng().then(function (blob) { save(blob, "deterrence-board.png"); });
    });
    byId("copy-link").addEventListener("click", copyLink);
    var presenting = document.documentElement.classList.contains("present");
    if (presenting) setPresent(true);
    byId("present").addEventListener("click", function () {
      setPresent(!document.documentElement.classList.contains("present"));
    });
    addEventListener("keydown", function (event) {
      // Not while the window's error box is open: Escape closes that first.
      if (event.key !== "Escape" || event.defaultPrevented || document.querySelector("dialog[open]") ||
          !document.documentElement.classList.contains("present")) return;
      setPresent(false);
    });
    // The large buttons beside the window on a small screen press the window's own.
    byId("phone-reset").addEventListener("click", function () { byId("ButtonReset").click(); });
    byId("phone-run").addEventListener("click", function () { byId("ButtonRun").click(); });
    // The page's address has changed (the experiment's settings): the link follows.
    addEventListener("page-link", function () { if (last) byId("link").href = link(last); });
    // Opened by a class's join link (the program has kept its code): the class's part of the
    // page, which the plain page never loads.
    if (typeof Module.joinCode === "string") {
      var client = document.createElement("script");
      client.src = new URL("hub-client.js", here).href;
      document.head.append(client);
    }
  }
  attach();
})();
