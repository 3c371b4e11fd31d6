// deterrence-batch in a Web Worker on the page. The page sends, in order:
//   { wasm: WebAssembly.Module }            the program's code, compiled by the page;
//   { id, check: [[arg...], ...] }          answered { id, checked: [{ error, bytes }, ...] }:
//                                           each command line's error ("" when accepted) and
//                                           the estimated size of its CSV;
//   { id, run: [arg...], files: [name...] } runs the command line with its files in memory;
//                                           sends { id, progress: [done, all, bytes] } as it
//                                           goes, then { id, status, errors, files } with
//                                           each named file's bytes (null when not written);
//   { id, chart: text }                     answered { id, svg }: the classroom page's history
//                                           drawn by the program's plot (HistoryChart.cpp).
// A run is stopped by ending the worker: nothing it wrote survives it.
// The threads' own workers (deterrence-batch-threads) load this script too, and are left
// to emscripten.
if (!Module.ENVIRONMENT_IS_PTHREAD) {
  Module.noInitialRun = true;
  Module.noExitRuntime = true;
  Module.thisProgram = "deterrence-batch";

  var experimentCode = new Promise(function (resolve) { Module.receiveCode = resolve; });
  Module.instantiateWasm = function (imports, receive) {
    experimentCode.then(function (code) {
      return WebAssembly.instantiate(code, imports).then(function (instance) {
        receive(instance, code);
      });
    }).catch(function (error) {
      // (Its memory refused, say.) Thrown from a task of its own, it reaches the page as
      // the worker's error, which ends what the page asked of it, rather than leaving the
      // page waiting for an answer that never comes.
      setTimeout(function () { throw error; });
    });
    return {};
  };

  var experimentErrors = [];
  Module.print = function () {};
  Module.printErr = function (line) { experimentErrors.push(line); };
  var experimentReady = new Promise(function (resolve) { Module.onRuntimeInitialized = resolve; });

  var experimentCheck = function (args) {
    var pointers = args.map(function (arg) {
      var size = lengthBytesUTF8(arg) + 1, at = _malloc(size);
      stringToUTF8(arg, at, size);
      return at;
    });
    var argv = _malloc(4 * Math.max(1, pointers.length)), bytes = _malloc(8);
    pointers.forEach(function (at, i) { HEAP32[(argv >> 2) + i] = at; });
    var error = UTF8ToString(_ExperimentCheck(pointers.length, argv, bytes));
    var size = HEAPF64[bytes >> 3];
    pointers.concat([argv, bytes]).forEach(function (at) { _free(at); });
    return { error: error, bytes: size };
  };

  // The files are kept in memory (emscripten's MEMFS), which grows a file past 1 MB by an
  // eighth at a time, copying it whole each time: about eight times a CSV's size copied in
  // all, a fifth of a sweep of per-run rows. Here a file doubles, by at most 64 MB a step: at
  // most about twice its size copied, and never more than 64 MB of spare room.
  var experimentGrowth = 64 * 1024 * 1024;
  var experimentGrowFiles = function () {
    var expand = MEMFS.expandFileStorage;
    if (!expand || expand.experimentGrowth) return;
    MEMFS.expandFileStorage = function (node, capacity) {
      var had = node.contents ? node.contents.length : 0;
      if (capacity > had) capacity = Math.max(capacity, had + Math.min(had, experimentGrowth));
      return expand.call(MEMFS, node, capacity);
    };
    MEMFS.expandFileStorage.experimentGrowth = true;
  };

  var experimentRun = function (message) {
    experimentErrors = [];
    experimentGrowFiles();
    Module.progress = function (done, all, bytes) {
      postMessage({ id: message.id, progress: [done, all, bytes] });
    };
    var status = Module.callMain(message.run);
    var files = [], transfer = [];
    message.files.forEach(function (name) {
      var bytes = null;
      if (FS.analyzePath(name).exists) {
        bytes = FS.readFile(name);
        FS.unlink(name);
        transfer.push(bytes.buffer);
      }
      files.push(bytes);
    });
    postMessage({ id: message.id, status: status, errors: experimentErrors, files: files }, transfer);
  };

  self.onmessage = function (event) {
    var message = event.data;
    if (message.wasm) return Module.receiveCode(message.wasm);
    experimentReady.then(function () {
      if (message.check) {
        postMessage({ id: message.id, checked: message.check.map(experimentCheck) });
      } else if (message.run) {
        experimentRun(message);
      } else if (typeof message.chart === "string") {
        var size = lengthBytesUTF8(message.chart) + 1, at = _malloc(size);
        stringToUTF8(message.chart, at, size);
        var svg = UTF8ToString(_HistoryChart(at));
        _free(at);
        postMessage({ id: message.id, svg: svg });
      }
    });
  };
}
