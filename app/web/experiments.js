// The page's experiments: a form for deterrence-batch's settings, run by deterrence-batch
// itself in a Web Worker (batch/web/pre.js), with its progress, its chart and its files. The
// form is only a way to write the program's command line: the program checks every value
// (its own messages go beside the fields), plays the sweep and writes the files; the page
// shows and saves what it wrote, byte for byte. The equivalent command line is shown, a
// pasted one fills the form, and the page's link carries it (?experiment=...).
"use strict";
(function () {
  var byId = function (id) { return document.getElementById(id); };
  // The most CSV the page keeps: the whole file is held in the browser's memory until it is
  // saved, and a tab much past this may be ended by the browser.
  var mostBytes = 256e6, mostText = "256 MB";
  var tooLarge = "Stopped: its CSV passed the " + mostText + " the page keeps. Run it with " +
    "deterrence-batch, as the command line below.";
  var csvName = "experiment.csv", metadataName = csvName + "-metadata.json";
  var chartName = "experiment.svg";

  // ---- What deterrence-batch's own code says (app/web/PageOptions.cpp, in the page's
  // program): the settings' defaults, the command line's quoting, a size's text ----
  // The program's answers, one text each, to a question about the items.
  function fromProgram(question, items) {
    Module.pageAsk = items || [];
    Module.pageTold = [];
    try {
      Module["_Page" + question]();
      return Module.pageTold;
    } finally {
      Module.pageAsk = Module.pageTold = null;
    }
  }
  var quotedWords = function (words) { return fromProgram("ShellWords", words).join(" "); };
  var size = function (bytes) { return fromProgram("ByteCounts", [String(bytes)])[0]; };

  // Each text field: its option and the value the program takes without it.
  var fields = (function (told) {
    var defaults = {};
    for (var i = 0; i + 1 < told.length; i += 2) defaults[told[i]] = told[i + 1];
    return [["experiment-min", "--min"], ["experiment-max", "--max"],
      ["experiment-officers", "--officers"], ["experiment-caught", "--caught-change"],
      ["experiment-notcaught", "--not-caught-change"], ["experiment-periods", "--periods"],
      ["experiment-repeats", "--repeats"], ["experiment-seed", "--seed"],
      ["experiment-record", "--record"], ["experiment-deterred-at", "--deterred-at"],
    ].map(function (f) {
      if (!Object.prototype.hasOwnProperty.call(defaults, f[1])) throw new Error(f[1] + ": no default");
      return f.concat([defaults[f[1]]]);
    });
  })(fromProgram("ExperimentDefaults"));
  var choices = [  // the selects: value -> options
    ["experiment-rows", { periods: [], cells: ["--cells"], summary: ["--summary"] }],
    ["experiment-plot-kind", { "": [], periods: ["--plot-kind", "periods"], sweep: ["--plot-kind", "sweep"] }],
    ["experiment-band", { "": [], sd: ["--band", "sd"], ci: ["--band", "ci"] }],
  ];

  // ---- The command line ----
  // The settings' options, in the order of deterrence-batch --help; without the files.
  function settingsArgs() {
    var args = [];
    fields.forEach(function (f) {
      var value = byId(f[0]).value.trim();
      if (value !== f[2] && value !== "") args.push(f[1], value);
      if (f[1] === "--record") args = args.concat(choice("experiment-rows"));
    });
    if (byId("experiment-aggregate").checked) args.push("--aggregate");
    return args.concat(choice("experiment-plot-kind"), choice("experiment-band"));
  }
  // The options of a select's value (by default, the value it has).
  function choice(id, value) {
    if (value === undefined) value = byId(id).value;
    for (var i = 0; i < choices.length; ++i) {
      if (choices[i][0] === id && Object.prototype.hasOwnProperty.call(choices[i][1], value)) {
        return choices[i][1][value];
      }
    }
    return [];
  }
  // The plot's options go after the files (--plot-kind and --band need --plot).
  function runArgs(settings, plot) {
    var plotOptions = [], rest = [];
    for (var i = 0; i < settings.length; ++i) {
      if (settings[i] === "--plot-kind" || settings[i] === "--band") {
        plotOptions.push(settings[i], settings[++i]);
      } else {
        rest.push(settings[i]);
      }
    }
    var files = ["--output", csvName];
    if (plot) files.push("--plot", chartName);
    return rest.concat(files, plot ? plotOptions : []);
  }
  function commandText(args) {
    return quotedWords(["deterrence-batch"].concat(args));
  }
  // The words of a command line as a POSIX shell splits them: quotes, backslashes, and
  // lines continued with a backslash.
  function words(text) {
    var out = [], word = null, i = 0;
    var add = function (s) { word = (word || "") + s; };
    while (i < text.length) {
      var c = text[i++];
      if (c === "\\") {
        if (text[i] === "\n") { ++i; continue; }
        if (i < text.length) add(text[i++]);
      } else if (c === "'") {
        var end = text.indexOf("'", i);
        if (end < 0) end = text.length;
        add(text.slice(i, end));
        i = end + 1;
      } else if (c === '"') {
        add("");
        while (i < text.length && text[i] !== '"') {
          if (text[i] === "\\" && /["\\$`]/.test(text[i + 1] || "")) ++i;
          add(text[i++]);
        }
        ++i;
      } else if (/\s/.test(c)) {
        if (word !== null) out.push(word);
        word = null;
      } else {
        add(c);
      }
    }
    if (word !== null) out.push(word);
    return out;
  }

  // Fills the form from a command line's words. Returns the words the form has no place for
  // (for the program to name what is wrong with them), or a line saying why the page will
  // not take the command. The files (--output, -o, --plot, --metadata) and --threads are the
  // page's own to choose.
  function fill(list) {
    if (list.length && !/^-/.test(list[0]) && /deterrence-batch(\.exe)?$/.test(list[0])) {
      list = list.slice(1);
    }
    fields.forEach(function (f) { byId(f[0]).value = f[2]; });
    choices.forEach(function (c) { byId(c[0]).value = Object.keys(c[1])[0]; });
    byId("experiment-aggregate").checked = false;
    var rest = [];
    for (var i = 0; i < list.length; ++i) {
      var option = list[i], value = null, eq = option.indexOf("=");
      if (/^--/.test(option) && eq > 0) {
        value = option.slice(eq + 1);
        option = option.slice(0, eq);
      }
      var next = function () { return value !== null ? value : list[++i]; };
      var field = fields.filter(function (f) { return f[1] === option; })[0];
      if (field && (value !== null || i + 1 < list.length)) {
        byId(field[0]).value = next();
      } else if ((option === "--cells" || option === "--summary") && value === null) {
        byId("experiment-rows").value = option.slice(2);
      } else if (option === "--aggregate" && value === null) {
        byId("experiment-aggregate").checked = true;
      } else if ((option === "--plot-kind" || option === "--band") &&
                 (value !== null || i + 1 < list.length)) {
        var select = byId("experiment-" + option.slice(2)), chosen = next();
        if (choice(select.id, chosen).length) select.value = chosen;
        else rest.push(option, chosen);
      } else if (/^(--output|-o|--plot|--metadata|--threads)$/.test(option)) {
        if (value === null) ++i;
      } else if (option === "--shard") {
        return "--shard: the page plays the whole sweep (shards are for a cluster)";
      } else {
        rest.push(list[i]);
      }
    }
    // What the form has no place for, the program names (an unknown option, a value left
    // out, a stray word).
    return rest;
  }

  // ---- deterrence-batch in its worker ----
  var batch = null;  // { ready, worker, calls, next }
  // Where the browser lets workers share memory (a page served cross-origin isolated) and
  // has more than one core, the program runs on threads, each a worker of its own: its
  // build on threads, whose name is put together here so that the single file, which can
  // never run it, does not carry it. Otherwise the worker is started from the script's
  // text, so that the single file, with no files beside it, starts it as a folder does.
  var threaded = self.crossOriginIsolated === true && navigator.hardwareConcurrency > 1;
  var threadedName = ["deterrence-batch", "threads"].join("-");
  // The program's script and compiled code, fetched once: a worker ended by Stop is replaced
  // by one started from the same code. Without threads it is the code the history's chart
  // is drawn with too (classroom.js fetches it). (Dropped if it did not arrive, to be asked
  // again.)
  var code = null;
  function programCode() {
    if (!threaded) return Module.classroom.batchCode();
    if (code) return code;
    var mine = code = Promise.all([null, pageCompile(threadedName + ".wasm")]);
    mine.catch(function () { if (code === mine) code = null; });
    return mine;
  }
  function worker() {
    if (batch) return batch.ready;
    var b = batch = { calls: {}, next: 1 };
    b.ready = programCode().then(function (parts) {
      if (threaded) {
        b.worker = new Worker(threadedName + ".js");
      } else {
        var url = URL.createObjectURL(new Blob([parts[0]], { type: "text/javascript" }));
        b.worker = new Worker(url);
        setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
      }
      b.worker.onmessage = function (event) {
        var m = event.data, call = b.calls[m.id];
        if (!call) return;
        if (m.progress) return call.progress && call.progress(m.progress);
        delete b.calls[m.id];
        call.resolve(m);
      };
      b.worker.onerror = function (event) {
        event.preventDefault();
        stopWorker("deterrence-batch stopped: " + (event.message || "an error in its worker"));
      };
      b.worker.postMessage({ wasm: parts[1] });
      return b;
    });
    b.ready.catch(function () { if (batch === b) batch = null; });
    return b.ready;
  }
  function ask(message, progress) {
    return worker().then(function (b) {
      return new Promise(function (resolve, reject) {
        message.id = b.next++;
        b.calls[message.id] = { resolve: resolve, reject: reject, progress: progress };
        b.worker.postMessage(message);
      });
    });
  }
  // Ends the worker at once, and whatever it was doing with it.
  function stopWorker(why) {
    var b = batch;
    batch = null;
    if (!b) return;
    if (b.worker) b.worker.terminate();
    Object.keys(b.calls).forEach(function (id) { b.calls[id].reject(new Error(why)); });
  }

  // ---- Checking ----
  function showError(id, text) {
    var input = byId(id), line = byId(id + "-error");
    line.textContent = text;
    if (text) input.setAttribute("aria-invalid", "true");
    else input.removeAttribute("aria-invalid");
  }
  function clearErrors() {
    fields.concat(choices).forEach(function (f) { showError(f[0], ""); });
    byId("experiment-status").textContent = "";
  }
  // The field whose option a message of the program starts with, if any.
  function fieldOf(message) {
    var all = fields.concat([["experiment-rows", "--cells"], ["experiment-rows", "--summary"],
      ["experiment-plot-kind", "--plot-kind"], ["experiment-band", "--band"]]);
    for (var i = 0; i < all.length; ++i) {
      if (message.indexOf(all[i][1] + " ") === 0 || message.indexOf(all[i][1] + ":") === 0) {
        return all[i][0];
      }
    }
    return null;
  }
  // Each field alone, then the whole command line (with the chart, else without it when the
  // chart is what the program refuses and no kind was asked for). Resolves to the arguments
  // to run and the CSV's estimated size, or to null once the errors are shown.
  function check() {
    clearErrors();
    var settings = settingsArgs();
    var alone = fields.map(function (f) {
      var value = byId(f[0]).value.trim();
      if (value === "" || value === f[2]) return [];
      return f[1] === "--deterred-at" ? ["--summary", f[1], value] : [f[1], value];
    });
    var withPlot = runArgs(settings, true), withoutPlot = runArgs(settings, false);
    return ask({ check: alone.concat([withPlot, withoutPlot]) }).then(function (answer) {
      var found = false;
      answer.checked.slice(0, fields.length).forEach(function (result, i) {
        if (result.error) {
          showError(fields[i][0], result.error);
          found = true;
        }
      });
      if (found) return null;
      var plotted = answer.checked[fields.length], plain = answer.checked[fields.length + 1];
      var chosen = plotted.error && !plain.error && /^--plot '/.test(plotted.error) ?
        { args: withoutPlot, bytes: plain.bytes } : { args: withPlot, bytes: plotted.bytes };
      var error = chosen.args === withPlot ? plotted.error : plain.error;
      if (error) {
        var field = fieldOf(error);
        if (field) showError(field, error);
        else byId("experiment-status").textContent = error;
        return null;
      }
      if (chosen.bytes > mostBytes) {
        byId("experiment-status").textContent = "Not run: its CSV would be about " +
          size(chosen.bytes) + ", and the page keeps at most " + mostText + " (the browser " +
          "holds the whole file in memory). Run it with deterrence-batch, as the command " +
          "line below, or record fewer periods or runs.";
        return null;
      }
      return chosen;
    });
  }
  function duration(seconds) {
    seconds = Math.ceil(seconds);
    if (seconds < 60) return seconds + " s";
    var m = Math.floor(seconds / 60);
    if (m < 60) return m + " min " + (seconds % 60) + " s";
    return Math.floor(m / 60) + " h " + (m % 60) + " min";
  }

  // ---- Running ----
  var running = null;  // the run under way: { started }
  var results = null;  // { csv, metadata, chart } Blobs of the last run
  // The results shown belong to the command line they came from: a new run clears them, and
  // a change of the form since marks them as the previous experiment's.
  function clearResults() {
    results = null;
    byId("experiment-results").hidden = true;
    showChart(null);
  }
  function markResults() {
    if (!results) return;
    var stale = byId("command-line").value !== results.command;
    byId("experiment-results").classList.toggle("previous", stale);
    byId("experiment-results-of").textContent = stale ?
      "The previous experiment's results, not those of the settings above: " : "Results of ";
  }
  function setRunning(on) {
    byId("run-experiment").disabled = on;
    byId("stop-experiment").disabled = !on;
    byId("experiment-progress").hidden = !on;
    byId("experiment-time").textContent = "";
    if (on) byId("experiment-progress").value = 0;
  }
  function run() {
    if (running) return;
    var mine = running = { started: 0, command: byId("command-line").value };
    clearResults();
    setRunning(true);
    byId("experiment-status").textContent = "Checking the settings…";
    check().then(function (chosen) {
      if (running !== mine) return;
      if (!chosen) {
        running = null;
        setRunning(false);
        return;
      }
      byId("experiment-status").textContent = "Running…";
      mine.started = performance.now();
      var names = [csvName, metadataName, chartName];
      return ask({ run: chosen.args, files: names }, function (p) {
        if (running !== mine || !p[1]) return;
        // The estimate errs on the small side: a CSV that grows past the limit anyway is
        // not kept either.
        if (p[2] > mostBytes) {
          stop();
          byId("experiment-status").textContent = tooLarge;
          return;
        }
        var done = p[0] / p[1], spent = (performance.now() - mine.started) / 1000;
        byId("experiment-progress").value = done;
        byId("experiment-time").textContent = done > 0 && spent > 0.5 ?
          "about " + duration(spent / done - spent) + " left" : "";
      }).then(function (answer) {
        if (running !== mine) return;
        running = null;
        setRunning(false);
        var seconds = (performance.now() - mine.started) / 1000;
        if (answer.status !== 0) {
          byId("experiment-status").textContent = answer.errors.join(" ") ||
            "deterrence-batch ended with status " + answer.status;
          return;
        }
        if (answer.files[0] && answer.files[0].byteLength > mostBytes) {
          byId("experiment-status").textContent = tooLarge;
          return;
        }
        show(answer.files, seconds, mine.command);
      });
    }).catch(function (error) {
      if (running !== mine) return;
      running = null;
      setRunning(false);
      byId("experiment-status").textContent = error.message;
    });
  }
  function stop() {
    if (!running) return;
    running = null;
    stopWorker("stopped");
    setRunning(false);
    byId("experiment-status").textContent = "Stopped: nothing was kept.";
  }
  function show(files, seconds, command) {
    results = {
      command: command,
      csv: new Blob([files[0]], { type: "text/csv" }),
      metadata: files[1] && new Blob([files[1]], { type: "application/csvm+json" }),
      chart: files[2] && new Blob([files[2]], { type: "image/svg+xml" }),
    };
    showChart(results.chart);
    byId("experiment-results").hidden = false;
    byId("download-experiment-metadata").disabled = !results.metadata;
    byId("download-experiment-chart").disabled = !results.chart;
    byId("experiment-results-command").textContent = command;
    markResults();
    byId("experiment-status").textContent = "Done in " + seconds.toFixed(1) + " s: " +
      size(results.csv.size) + " of CSV.";
  }
  // The program's chart, shown as an image of its file: never taken into the page as markup,
  // so that nothing in it can run or reach the page. Its title names it.
  var chartUrl = null;
  function showChart(blob) {
    var box = byId("experiment-chart");
    box.textContent = "";
    if (chartUrl) URL.revokeObjectURL(chartUrl);
    chartUrl = null;
    box.hidden = !blob;
    if (!blob) return;
    var image = document.createElement("img");
    image.alt = "The experiment's chart, as deterrence-batch --plot draws it";
    blob.text().then(function (text) {
      var svg = new DOMParser().parseFromString(text, "image/svg+xml");
      var title = svg.querySelector("svg > title");
      if (title && title.textContent) image.alt = title.textContent;
    });
    image.src = chartUrl = URL.createObjectURL(blob);
    box.append(image);
  }
  // Saved as the page saves its other downloads (classroom.js).
  function save(blob, name) {
    if (blob) Module.classroom.save(blob, name);
  }

  // ---- The command line shown, pasted, and in the link ----
  function update() {
    var settings = settingsArgs();
    byId("command-line").value = commandText(runArgs(settings, true));
    // The link holds the experiment, less the settings it takes from the window while it
    // follows the window (the link holds those already).
    var linked = following ? withoutWindowSettings(settings) : settings;
    var query = new URLSearchParams(location.search);
    if (linked.length) query.set("experiment", quotedWords(linked));
    else query.delete("experiment");
    var search = query.toString();
    history.replaceState(history.state, "", location.pathname + (search ? "?" + search : "") +
      location.hash);
    dispatchEvent(new Event("page-link"));
    markResults();
  }

  // ---- The form follows the window ----
  // The five settings start as the window has them, and follow it until someone changes
  // one of them here or gives a command line. A field's whole number is written as the
  // program reads it ("05" is 5); any other text as it is, for the program to name.
  var following = true;
  var windowFields = [["experiment-min", "min"], ["experiment-max", "max"],
    ["experiment-officers", "officers"], ["experiment-caught", "caught_change"],
    ["experiment-notcaught", "not_caught_change"]];
  var windowOptions = ["--min", "--max", "--officers", "--caught-change", "--not-caught-change"];
  function withoutWindowSettings(args) {
    var rest = [];
    for (var i = 0; i < args.length; ++i) {
      if (windowOptions.indexOf(args[i]) >= 0) ++i;
      else rest.push(args[i]);
    }
    return rest;
  }
  function followWindow(facts) {
    if (!following || !facts || !byId("experiment")) return;
    windowFields.forEach(function (f) {
      var text = String(facts[f[1]]);
      byId(f[0]).value = /^\s*[+-]?\d{1,9}\s*$/.test(text) ? String(Number(text)) : text;
    });
    update();
  }
  function use(text) {
    following = false;
    var left = fill(words(text));
    update();
    var line = byId("command-error");
    line.textContent = "";
    if (typeof left === "string") {
      line.textContent = left;
      return Promise.resolve();
    }
    if (!left.length) return Promise.resolve();
    // What the form could not take, as the program reads it.
    return ask({ check: [left] }).then(function (answer) {
      line.textContent = answer.checked[0].error;
    });
  }
  function copyCommand() {
    var box = byId("command-line"), status = byId("command-error");
    var byHand = function () {
      box.select();
      status.textContent = "Copy the selected command";
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(box.value).then(function () {
        status.textContent = "Command copied";
      }, byHand);
    } else {
      byHand();
    }
  }

  // The section itself (experiments.html) joins the page below the history once the page
  // has shown the window and its own content: in the page's markup from the start, its form
  // held the window's first frame back.
  function start(markup) {
    byId("history").insertAdjacentHTML("afterend", markup);
    var form = byId("experiment");
    form.addEventListener("submit", function (event) {
      event.preventDefault();
      run();
    });
    form.addEventListener("input", function (event) {
      if (windowFields.some(function (f) { return f[0] === event.target.id; })) following = false;
      update();
    });
    form.addEventListener("change", update);
    byId("stop-experiment").addEventListener("click", stop);
    byId("use-command").addEventListener("click", function () { use(byId("command-line").value); });
    byId("copy-command").addEventListener("click", copyCommand);
    byId("download-experiment-csv").addEventListener("click", function () {
      save(results && results.csv, csvName);
    });
    byId("download-experiment-metadata").addEventListener("click", function () {
      save(results && results.metadata, metadataName);
    });
    byId("download-experiment-chart").addEventListener("click", function () {
      save(results && results.chart, chartName);
    });
    // The program is fetched once someone turns to the experiments, not with the page.
    var section = byId("experiments");
    var warm = function () {
      section.removeEventListener("focusin", warm);
      section.removeEventListener("pointerdown", warm);
      worker().catch(function () {});
    };
    section.addEventListener("focusin", warm);
    section.addEventListener("pointerdown", warm);

    // The fields start as the program does.
    fields.forEach(function (f) { byId(f[0]).value = f[2]; });
    var given = new URLSearchParams(location.search).get("experiment");
    // An experiment in the link that names none of the window's settings takes them from
    // the window, as one made on this page does.
    if (given !== null) {
      use(given);
      following = !words(given).some(function (word) {
        return windowOptions.indexOf(word.split("=")[0]) >= 0;
      });
    } else {
      update();
    }
    followWindow(Module.classroom && Module.classroom.lastFacts());
    addEventListener("page-facts", function (event) { followWindow(event.detail); });
  }
  var join = function () {
    fetch("experiments.html").then(function (r) {
      if (!r.ok) throw new Error("experiments.html: " + r.status);
      return r.text();
    }).then(start);
  };
  if (byId("page-pending")) addEventListener("page-shown", join, { once: true });
  else join();
})();
