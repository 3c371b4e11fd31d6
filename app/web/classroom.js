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
    byId("link").href = link(facts);
  }
  function announce(facts) {
    var text = (facts.period ? "Period " + facts.period : "Reset") + ": " + facts.description + ".";
    var region = byId("announcement");
    region.textContent = "";  // the same words again are announced again
    setTimeout(function () { region.textContent = text; }, 50);
  }

  // ---- The history ----
  var history = { violated: [], caught: [], settings: null };
  function showPeriod(facts, period) {
    var body = byId("history-rows");
    if (!period) {  // a Reset: a new history
      body.textContent = "";
      history = { violated: [], caught: [], settings: null };
    } else {
      var tr = document.createElement("tr");
      [facts.period, facts.violated, facts.caught].forEach(function (value, i) {
        var cell = document.createElement(i ? "td" : "th");
        if (!i) cell.scope = "row";
        cell.textContent = value;
        tr.append(cell);
      });
      body.append(tr);
      history.violated.push(facts.violated);
      history.caught.push(facts.caught);
      history.settings = facts.played_with;
    }
    byId("chart").innerHTML = history.violated.length ?
      plot(history.violated, history.caught, history.settings) : "";
  }

  // deterrence-batch --plot's chart (batch/Plot.cpp) of the one run since the last Reset:
  // its size, colours, axes, labels and legend, the curves without a band (one run).
  var plot = (function () {
    var height = 720, top = 100, bottom = 600, left = [110, 660], panelWidth = 390;
    var legendLeft = 1085, charWidth = 11.5, colour = "#0072B2";
    var num = function (v) {
      var t = v.toFixed(1);
      if (t.slice(-2) === ".0") t = t.slice(0, -2);
      return t === "-0" ? "0" : t;
    };
    var niceStep = function (span, most) {
      var raw = Math.max(span / most, 1e-9), power = Math.pow(10, Math.floor(Math.log10(raw)));
      var steps = [1, 2, 5, 10];
      for (var i = 0; i < steps.length; ++i) if (steps[i] * power >= raw) return steps[i] * power;
      return 10 * power;
    };
    // The legend in lines of about 28 characters, broken after a setting's comma.
    var legendLines = function (label) {
      var lines = [""];
      label.split(", ").forEach(function (part, i, all) {
        part += i + 1 < all.length ? ", " : "";
        if (lines[lines.length - 1] && lines[lines.length - 1].length + part.length > 30) lines.push("");
        lines[lines.length - 1] += part;
      });
      return lines.map(function (line) { return line.replace(/, $/, ","); });
    };
    return function (violated, caught, settings) {
      var periods = violated.length, most = 1;
      violated.concat(caught).forEach(function (v) { most = Math.max(most, v); });
      var yStep = niceStep(most, 6), yMax = Math.ceil(most / yStep - 1e-9) * yStep;
      var xStep = Math.max(1, niceStep(Math.max(periods - 1, 1), 8));
      var x = function (panel, p) {
        return periods <= 1 ? left[panel] + panelWidth / 2 :
          left[panel] + (p - 1) / (periods - 1) * panelWidth;
      };
      var y = function (v) { return bottom - Math.min(Math.max(v, 0), yMax) / yMax * (bottom - top); };
      var names = ["min", "max", "officers", "caught change", "not caught change"];
      var label = names.map(function (n, k) { return n + " " + settings[k]; }).join(", ");
      var lines = legendLines(label), longest = 10;
      lines.forEach(function (line) { longest = Math.max(longest, line.length); });
      var width = Math.max(1280, legendLeft + 56 + charWidth * longest + 20);
      var svg = '<svg xmlns="http://www.w3.org/2000/svg" width="' + num(width) + '" height="' +
        height + '" viewBox="0 0 ' + num(width) + " " + height +
        '" font-family="DejaVu Sans, Verdana, Arial, sans-serif" fill="#222222">' +
        '<rect width="100%" height="100%" fill="#ffffff"/>' +
        "<title>Deterrence: violators and caught per period</title>" +
        '<text x="' + num(width / 2) + '" y="36" text-anchor="middle" font-size="22">' +
        "Violators and caught per period: mean (one run each)</text>";
      ["Violated", "Caught"].forEach(function (title, panel) {
        var l = left[panel], r = l + panelWidth;
        svg += '<g class="axes"><text x="' + num(l + panelWidth / 2) + '" y="' + num(top - 22) +
          '" text-anchor="middle" font-size="24" font-weight="bold">' + title + "</text>";
        for (var v = 0; v <= yMax + 1e-9; v += yStep) {
          svg += '<line x1="' + num(l) + '" x2="' + num(r) + '" y1="' + num(y(v)) + '" y2="' +
            num(y(v)) + '" stroke="#dddddd"/><text class="ytick" x="' + num(l - 10) + '" y="' +
            num(y(v)) + '" dy="0.35em" text-anchor="end" font-size="20">' + num(v) + "</text>";
        }
        for (var p = 1; p <= periods; p = p === 1 && xStep > 1 ? xStep : p + xStep) {
          svg += '<line x1="' + num(x(panel, p)) + '" x2="' + num(x(panel, p)) + '" y1="' + bottom +
            '" y2="' + (bottom + 8) + '" stroke="#333333" stroke-width="2"/><text class="xtick" x="' +
            num(x(panel, p)) + '" y="' + (bottom + 32) + '" text-anchor="middle" font-size="20">' +
            num(p) + "</text>";
        }
        svg += '<path d="M' + l + " " + top + "V" + bottom + "H" + r +
          '" fill="none" stroke="#333333" stroke-width="2"/><text x="' + num(l + panelWidth / 2) +
          '" y="' + (bottom + 70) + '" text-anchor="middle" font-size="22">Period</text>' +
          '<text transform="translate(' + (l - 62) + " " + (top + bottom) / 2 +
          ') rotate(-90)" text-anchor="middle" font-size="22">Probationers (of 100)</text></g>';
      });
      svg += '<g class="series" data-config="0" data-label="' + label + '">';
      [["violated", violated], ["caught", caught]].forEach(function (curve, panel) {
        var d = curve[1].map(function (v, i) { return num(x(panel, i + 1)) + " " + num(y(v)); });
        svg += '<g class="' + curve[0] + '"><path class="mean" d="M' + d.join("L") +
          '" fill="none" stroke="' + colour + '" stroke-width="3.5" stroke-linejoin="round"/>';
        if (periods === 1) {
          svg += '<circle cx="' + num(x(panel, 1)) + '" cy="' + num(y(curve[1][0])) + '" r="6" fill="' +
            colour + '"/>';
        }
        svg += "</g>";
      });
      svg += '<g class="legend"><line x1="' + legendLeft + '" x2="' + (legendLeft + 36) + '" y1="' +
        (top + 10) + '" y2="' + (top + 10) + '" stroke="' + colour + '" stroke-width="5"/><text y="' +
        (top + 10) + '" font-size="20">' + lines.map(function (line, i) {
          return '<tspan x="' + (legendLeft + 46) + '" dy="' + (i ? "1.2em" : "0.35em") + '">' +
            line + "</tspan>";
        }).join("") + "</text></g></g></svg>";
      return svg;
    };
  })();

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
    facts: function (facts) {
      if (facts.shades) shades = facts.shades;
      if (ready) showFacts(facts);
    },
    played: function (facts, period) {
      showFacts(facts);
      showPeriod(facts, period);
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
    show();
    byId("download-csv").addEventListener("click", function () { Module._PageSendCsv(); });
    byId("download-png").addEventListener("click", function () {
      Module.classroom.boardPng().then(function (blob) { save(blob, "deterrence-board.png"); });
    });
    byId("copy-link").addEventListener("click", copyLink);
    // The page's address has changed (the experiment's settings): the link follows.
    addEventListener("page-link", function () { if (last) byId("link").href = link(last); });
  }
  attach();
})();
