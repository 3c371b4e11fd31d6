// The classroom page around the window: the numbers the board shows in large type and a
// polite announcement of them after each Reset and Run, the history since the last Reset as
// a chart and a table, its CSV and the board's PNG, the settings in the page's address and
// a link to copy, the key to the board, and the window scaled as one piece to the screen.
// Everything it shows it is told by the program (Module.classroom below); it computes no
// part of the model and never reads the window's pixels off the screen.
"use strict";
(function () {
  var byId = function (id) { return document.getElementById(id); };
  var last = null;  // the last facts the program sent
  var shades = [];  // the board's red for 0, 10, ... 100 percent points

  // ---- The window, scaled as one piece ----
  // The scale fills the room the heading leaves, with the numbers beside the window where
  // that costs it little, else below it. Between 1 and 1.25 times the window stays at its
  // designed size, pixel for pixel: so small a gain is not worth a board drawn afresh.
  var scale = 1;
  var column = 140, gap = 12;  // the numbers' column beside the window (classroom.css)
  function fit() {
    var form = document.querySelector("#vcl-forms > .vcl-form");
    if (!form || form.hidden || !form.offsetWidth) return;
    var room = byId("room"), frame = byId("window-frame");
    var width = form.offsetWidth, height = form.offsetHeight;
    var viewWidth = document.documentElement.clientWidth, viewHeight = innerHeight;
    var high = (viewHeight - byId("page-head").offsetHeight - 2 * gap) / height;
    var beside = Math.min((viewWidth - column - 3 * gap) / width, high);
    var below = Math.min((viewWidth - 2 * gap) / width, high);
    var fitted = beside * 1.1 >= below ? beside : below;
    var next = fitted < 1 ? Math.max(fitted, 0.2) : fitted < 1.25 ? 1 : fitted;
    next = Math.floor(next * 1000) / 1000;
    var besideMode = beside * 1.1 >= below;
    room.classList.toggle("numbers-beside", besideMode);
    // Beside a large window, the numbers grow with it into the room left over.
    var wide = besideMode ? Math.max(column,
      Math.min(column * Math.max(next, 1), viewWidth - width * next - 3 * gap)) : column;
    byId("numbers").style.setProperty("--numbers-scale", String(wide / column));
    frame.style.width = width * next + "px";
    frame.style.height = height * next + "px";
    byId("vcl-forms").style.transform = next === 1 ? "" : "scale(" + next + ")";
    if (next !== scale) {
      scale = next;
      // The board's canvas fits itself to whole device pixels when the window resizes.
      dispatchEvent(new Event("resize"));
    }
  }
  addEventListener("resize", function (event) { if (event.isTrusted) fit(); });
  // The window's form joins the page hidden and is shown once built.
  var shown = new MutationObserver(fit);
  new MutationObserver(function () {
    var form = document.querySelector("#vcl-forms > .vcl-form");
    if (form) shown.observe(form, { attributeFilter: ["hidden"] });
    fit();
  }).observe(byId("vcl-forms"), { childList: true });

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
    byId("link").href = link(facts);
  }
  function announce(facts) {
    var text = (facts.period ? "Period " + facts.period : "Reset") + ": " + facts.description + ".";
    var region = byId("announcement");
    region.textContent = "";  // the same words again are announced again
    setTimeout(function () { region.textContent = text; }, 50);
  }

  // ---- The history ----
  var rows = 0;
  function showPeriod(facts, row, chart) {
    var body = byId("history-rows");
    if (!row) {  // a Reset: a new history
      body.textContent = "";
      rows = 0;
    } else {
      var tr = document.createElement("tr");
      [facts.period, facts.violated, facts.caught].forEach(function (value, i) {
        var cell = document.createElement(i ? "td" : "th");
        if (!i) cell.scope = "row";
        cell.textContent = value;
        tr.append(cell);
      });
      body.append(tr);
      ++rows;
    }
    byId("chart").innerHTML = chart;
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
  function link(facts) {
    var query = new URLSearchParams();
    settingNames.forEach(function (n) { query.set(n[0], String(facts[n[1]])); });
    return location.origin + location.pathname + "?" + query.toString();
  }
  // To the clipboard where the browser lets the page write there; else the link is shown
  // whole and selected, to be copied by hand.
  function copyLink() {
    var anchor = byId("link"), status = byId("link-status"), text = anchor.href;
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
  Module.classroom = {
    facts: function (facts) {
      if (facts.shades) {
        shades = facts.shades;
        drawKey();
      }
      showFacts(facts);
    },
    played: function (facts, row, chart) {
      showFacts(facts);
      showPeriod(facts, row, chart);
      announce(facts);
    },
    text: function (kind, text) {
      if (kind === "csv") save(new Blob([text], { type: "text/csv" }), "deterrence-history.csv");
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
    fit();
    Module._PageAttach();
    byId("download-csv").addEventListener("click", function () { Module._PageSendCsv(); });
    byId("download-png").addEventListener("click", function () {
      Module.classroom.boardPng().then(function (blob) { save(blob, "deterrence-board.png"); });
    });
    byId("copy-link").addEventListener("click", copyLink);
  }
  if (Module.calledRun) attach();
  else Module.postRun = [].concat(Module.postRun || [], attach);
})();
