// The classroom page's side of a class on deterrence-hub, loaded by classroom.js only when the
// page was opened by a class's join link: the join section beside the window, the seat's token
// kept by the browser, every Reset and Run sent to the hub with the values the window read
// (never a result), resent until acknowledged, the teacher's settings put into the window as if
// typed, and Reset and Run held while the class is paused. The messages are hub/PROTOCOL.md's.
"use strict";
(function () {
  // The class's code: from the join link, or typed by the student (the hub's /join).
  var code = Module.joinCode;
  if (typeof code !== "string") return;
  var storageKey = function () { return "deterrence-hub:" + code; };
  // One id per page load: the hub replays this launch's clicks from the window's start state.
  var launch = Array.from(crypto.getRandomValues(new Uint8Array(16)), function (b) {
    return b.toString(16).padStart(2, "0");
  }).join("");

  var seat = code ? readSeat() : null;  // { token, seat, nick } once joined; { closed } when over
  var joined = false;        // welcomed by the hub on this connection
  var welcomed = false;      // welcomed once since the page's launch: the window may play
  var paused = false;
  var blocked = false;       // a click was refused: the rest wait for a resume or a reconnect
  var queue = [];            // clicks played here and not yet acknowledged, in order
  var played = 0;            // clicks played since the page's launch (the last seq)
  var acked = 0;             // the last seq the hub has stored
  var assigned = null;       // the last settings put into the window, as JSON
  var socket = null, retry = null, attempts = 0, joining = null, resend = null;

  function readSeat() {
    try {
      return JSON.parse(localStorage.getItem(storageKey())) || null;
    } catch (broken) {
      return null;
    }
  }
  function keepSeat(value) {
    seat = value;
    try {
      if (value) localStorage.setItem(storageKey(), JSON.stringify(value));
      else localStorage.removeItem(storageKey());
    } catch (full) {
      // Kept for this page's life only: a reload then asks to join again.
    }
  }

  // ---- The section beside the window ----
  var make = function (tag, props, children) {
    var e = document.createElement(tag);
    Object.keys(props || {}).forEach(function (k) {
      if (k === "text") e.textContent = props[k];
      else if (k in e && k !== "role") e[k] = props[k];
      else e.setAttribute(k, props[k]);
    });
    (children || []).forEach(function (c) { e.append(c); });
    return e;
  };
  var codeBox = make("input", { id: "class-code", type: "text", maxLength: 10, autocomplete: "off",
    spellcheck: false, autocapitalize: "characters" });
  var nickname = make("input", { id: "nickname", type: "text", maxLength: 20, autocomplete: "off",
    spellcheck: false, required: true });
  var suggest = make("button", { type: "button", id: "suggest-nickname", text: "Suggest a nickname" });
  var joinButton = make("button", { type: "submit", id: "join-class", text: "Join class" });
  var form = make("form", { id: "join-form", noValidate: true }, (code ? [] : [
    make("label", { htmlFor: "class-code", text: "Class code" }), codeBox]).concat([
    make("label", { htmlFor: "nickname", text: "Nickname" }), nickname,
    make("p", { className: "actions" }, [suggest, joinButton])]));
  var joinedLine = make("p", { id: "class-joined", hidden: true });
  var status = make("p", { id: "class-status", role: "status" });
  var sent = make("p", { id: "class-sent", hidden: true });
  var title = make("h2", { id: "class-title", text: code ? "Class " + code : "Join a class" });
  var section = make("section", { id: "class", "aria-labelledby": "class-title" }, [
    title, form, joinedLine, status, sent]);

  var say = function (text) { status.textContent = text; };
  function showSent() {
    sent.hidden = !played;
    var clicks = played === 1 ? " click" : " clicks";
    sent.textContent = acked >= played ? "Sent to the class: all " + played + clicks :
      "Sent to the class: " + acked + " of " + played + clicks + " (" + (played - acked) + " waiting)";
  }
  function showJoined() {
    form.hidden = true;
    joinedLine.hidden = false;
    joinedLine.textContent = "Joined class " + code + " as " + seat.nick;
  }
  function showOver(text) {
    form.hidden = true;
    joinedLine.hidden = true;
    say(text);
  }

  var adjectives = ["Brave", "Calm", "Clever", "Eager", "Gentle", "Happy", "Lucky", "Quick",
    "Quiet", "Sunny", "Swift", "Witty"];
  var animals = ["Badger", "Falcon", "Fox", "Heron", "Lynx", "Otter", "Owl", "Panda", "Robin",
    "Seal", "Tiger", "Wolf"];
  function generated() {
    var n = crypto.getRandomValues(new Uint32Array(3));
    return adjectives[n[0] % adjectives.length] + " " + animals[n[1] % animals.length] + " " +
      (10 + n[2] % 90);
  }

  // ---- The window: held or playing ----
  // Held until the hub has first welcomed the seat (its pause and its settings known), then
  // only while the class is paused: clicks played while the connection is down wait in the
  // queue.
  function hold() { Module._PageHold(welcomed && !paused ? 0 : 1); }
  function release() {
    joined = false;
    Module._PageHold(0);
  }

  function applySettings(settings) {
    if (!settings) return;
    var text = JSON.stringify(settings);
    if (text === assigned) return;  // already in the window: what the student typed since stays
    assigned = text;
    Module._PageAssign(settings.min, settings.max, settings.officers, settings.caught_change,
      settings.not_caught_change);
    say("Your teacher set the settings: they are in the window now.");
  }

  // ---- The connection ----
  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
  }
  // The queue goes out in order, at most a window of clicks ahead of the last acknowledged
  // (a long queue after a reconnect stays under the hub's rate of messages); each ack lets the
  // next go. An act sent again is acknowledged again, never played twice.
  var ahead = 30;
  var sentUpTo = 0;  // the last seq sent on this connection
  function pump() {
    if (!joined || blocked) return;
    queue.forEach(function (act) {
      if (act.seq > sentUpTo && act.seq <= acked + ahead) {
        send(act);
        sentUpTo = act.seq;
      }
    });
  }
  // Everything not acknowledged, again from the first.
  function sendQueue() {
    clearTimeout(resend);
    blocked = false;
    sentUpTo = acked;
    pump();
  }
  function sendQueueLater(ms) {
    clearTimeout(resend);
    resend = setTimeout(sendQueue, ms);
  }
  function connect() {
    clearTimeout(retry);
    retry = null;
    if (socket || (seat && seat.closed)) return;
    var url = new URL("/ws", location.href);
    url.protocol = location.protocol === "https:" ? "wss:" : "ws:";
    var s = socket = new WebSocket(url.href);
    s.addEventListener("open", function () {
      if (seat && seat.token) send({ t: "hello", token: seat.token, launch: launch });
      else if (joining) send({ t: "join", code: code, nick: joining });
    });
    s.addEventListener("message", function (event) {
      var message;
      try {
        message = JSON.parse(event.data);
      } catch (garbled) {
        return;
      }
      if (message && typeof message.t === "string") received(message);
    });
    s.addEventListener("close", function () {
      if (socket !== s) return;
      socket = null;
      var wasJoined = joined;
      joined = false;
      if (seat && seat.closed) return;
      if (wasJoined) say("Connection to the class lost: trying again…");
      later();
    });
  }
  // About 1 s, growing to 5 s, each with a quarter of jitter; at once when the page is seen.
  // The schedule is kept, the last hundred entries of it, for the page's tests to read: each
  // delay scheduled (in ms), or why an attempt was made at once ("visible", "online").
  var schedule = [];
  function scheduled(entry) {
    schedule.push(entry);
    if (schedule.length > 100) schedule.shift();
  }
  function later() {
    if (retry || (seat && seat.closed)) return;
    var delay = Math.min(5000, 1000 * Math.pow(1.6, attempts++));
    delay *= 0.75 + 0.5 * Math.random();
    scheduled(delay);
    retry = setTimeout(connect, delay);
  }
  function now(why) {
    if (socket || (seat && seat.closed)) return;
    scheduled(why);
    connect();
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "visible") now("visible");
  });
  addEventListener("online", function () { now("online"); });

  var joinErrors = {
    "no-class": function () { return "There is no class " + code + ": check the code with your teacher."; },
    "locked": function () { return "Class " + code + " is locked: ask your teacher to let you in."; },
    "ended": function () { return "Class " + code + " has ended."; },
    "full": function () { return "Class " + code + " has no seat left: tell your teacher."; },
    "bad-nick": "Choose another nickname, of 1 to 20 characters.",
    "nick-taken": "Someone in the class has this nickname already: choose another.",
    "store": "The class cannot take anyone just now: tell your teacher, then join again.",
    "slow-down": "Too many tries from here: wait a minute, then join again."
  };

  function received(m) {
    switch (m.t) {
      case "joined":
        joining = null;
        if (m.code && m.code !== code) code = m.code;
        keepSeat({ token: m.token, seat: m.seat, nick: m.nick });
        // The address the seat is kept for: a reload comes back to it.
        if (location.pathname.split("/").filter(Boolean).pop() === "join") {
          history.replaceState(null, "", location.pathname.replace(/\/?$/, "/") + encodeURIComponent(code));
        }
        title.textContent = "Class " + code;
        send({ t: "hello", token: m.token, launch: launch });
        return;
      case "welcome":
        attempts = 0;
        joined = welcomed = true;
        keepSeat({ token: seat.token, seat: m.seat, nick: m.nick });
        showJoined();
        paused = !!m.paused;
        acked = Math.max(acked, m.acked || 0);
        queue = queue.filter(function (act) { return act.seq > acked; });
        say(paused ? pausedText : "");
        applySettings(m.settings);
        hold();
        showSent();
        sendQueue();
        return;
      case "ack":
        acked = Math.max(acked, m.seq);
        queue = queue.filter(function (act) { return act.seq > acked; });
        showSent();
        pump();
        return;
      case "refused":
        // What follows waits: after a resume, once the store can write again, or (a click
        // out of order) in a moment.
        if (m.seq <= acked) return;
        blocked = true;
        if (m.why === "paused") {
          say("The class was paused before your click arrived: it is sent when the class resumes.");
        } else if (m.why === "store") {
          say(storeText);
        } else {
          sendQueueLater(1000);
        }
        return;
      case "assign":
        applySettings(m.settings);
        return;
      case "paused":
        paused = !!m.paused;
        hold();
        say(paused ? pausedText : "The class goes on.");
        if (!paused) sendQueue();
        return;
      case "store":
        if (m.ok) {
          say("");
          sendQueue();
        } else {
          say(storeText);
        }
        return;
      case "removed":
        return over("You were removed from class " + code + ". The window is yours alone now.");
      case "ended":
        return over("Class " + code + " has ended. The window is yours alone now.");
      case "error":
        if (m.code === "slow-down" && joined) {
          // Too many at once: what the hub did not read goes again.
          blocked = true;
          sendQueueLater(3000);
          return;
        }
        if (m.code === "bad-token") {
          return over("Your seat in class " + code + " is closed. The window is yours alone now.");
        }
        if (joinErrors[m.code]) {
          joining = null;
          joinButton.disabled = false;
          say(typeof joinErrors[m.code] === "function" ? joinErrors[m.code]() : joinErrors[m.code]);
          if (m.code === "bad-nick" || m.code === "nick-taken") nickname.focus();
        }
        return;
    }
  }
  var pausedText = "Your teacher has paused the class: Reset and Run do nothing until it resumes.";
  var storeText = "The class cannot save clicks just now: yours were not saved, and are sent " +
    "again once it can.";

  // The seat is over (removed, ended or refused): the window plays on its own.
  function over(text) {
    keepSeat({ closed: true });
    release();
    queue = [];
    showOver(text);
    if (socket) {
      var s = socket;
      socket = null;
      s.close();
    }
  }

  // ---- What the window tells ----
  Module.hub = {
    // The reconnection's schedule so far (a copy).
    schedule: function () { return schedule.slice(); },
    // A Reset or a Run played, with the values the window read.
    acted: function (action) {
      if (seat && seat.closed) return;  // the window plays on its own
      var act = { t: "act", seq: ++played };
      Object.keys(action).forEach(function (k) { act[k] = action[k]; });
      queue.push(act);
      showSent();
      pump();
    },
    // A click the window did not play, and why.
    held: function () {
      if (seat && seat.closed) return;
      say(!(seat && seat.token) ? "Join the class first: Reset and Run start once you have " +
        "joined." : paused ? pausedText : "Connecting to the class…");
    }
  };

  form.addEventListener("submit", function (event) {
    event.preventDefault();
    var nick = nickname.value.trim();
    if (!Module.joinCode) {
      code = codeBox.value.replace(/\s+/g, "").toUpperCase();
      if (!code) {
        say("Type the class's code, as your teacher shows it.");
        return codeBox.focus();
      }
      // A seat this browser already has in that class: back to it.
      var kept = readSeat();
      if (kept && kept.token) {
        seat = kept;
        form.hidden = true;
        say("Connecting to class " + code + "…");
        if (socket && socket.readyState === WebSocket.OPEN) {
          send({ t: "hello", token: seat.token, launch: launch });
        } else {
          connect();
        }
        return;
      }
    }
    if (!nick) {
      say("Type a nickname, or ask for a suggestion.");
      return nickname.focus();
    }
    joining = nick;
    joinButton.disabled = true;
    say("Joining class " + code + "…");
    if (socket && socket.readyState === WebSocket.OPEN) send({ t: "join", code: code, nick: nick });
    else connect();
  });
  suggest.addEventListener("click", function () {
    nickname.value = generated();
    nickname.focus();
  });

  var sheet = make("link", { rel: "stylesheet", href: new URL("hub-client.css",
    document.currentScript && document.currentScript.src || location.href).href });
  document.head.append(sheet);
  var numbers = document.getElementById("numbers");
  numbers.insertBefore(section, numbers.firstChild);
  if (seat && seat.closed) {
    showOver("Your seat in class " + code + " is closed. The window is yours alone now.");
    release();
  } else if (seat && seat.token) {
    form.hidden = true;
    say("Connecting to class " + code + "…");
    connect();
  } else {
    say((code ? "Type a nickname" : "Type the class's code and a nickname") +
      " and join: Reset and Run start once you have joined.");
    (code ? nickname : codeBox).focus({ preventScroll: false });
  }
})();
