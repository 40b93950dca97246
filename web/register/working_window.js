// More than one window on one register. Each window holds the whole document and saves it whole,
// so two windows that both worked would undo each other's sales and voids. One window works the
// register at a time: it holds the lock REGISTER (Web Locks) for its life. Any other window shows
// a notice and saves nothing; its "לעבוד כאן" asks the working window to save what it has and let
// go, then takes the lock and loads the register afresh. A window that was let go of never saves
// again: to work once more it reloads, which reads the register from the disk.

var REGISTER = "register";
var HANDOVER = typeof BroadcastChannel === "function" ? new BroadcastChannel("plim-" + document.documentElement.getAttribute("data-app")) : null;
var TAKE = "plim-take"; // set in this tab's session for the page that follows a "לעבוד כאן"

// The working window answers a request to let go at once; one that does not (frozen, hanging) has
// its lock taken after this long. Saving what it has may take longer on a large register.
var ANSWER_MS = 2000;
var LET_GO_MS = 20000;
// A lock that came free without a handover belonged to a window that closed: its last save and
// draft, sent as it went, get this long to reach the disk before the register is read.
var CLOSED_MS = 1000;

function locksAt() { return typeof navigator.locks === "object" && navigator.locks !== null; }

// A lock of this page's own, held for its life, names the page in the lock manager's list: so a
// save can ask whether the register is still this page's. A page that was frozen while another
// took the register over may run a timer or a request before it hears that: the list decides.
var SELF = "window-" + Core.uid();

function stillWorking() {
  if (!locksAt()) return Promise.resolve(true);
  return navigator.locks.query().then(function (q) {
    var self = null;
    var holder = null;
    q.held.forEach(function (l) {
      if (l.name === SELF) self = l.clientId;
      if (l.name === REGISTER) holder = l.clientId;
    });
    return self !== null && self === holder;
  }, function () { return false; });
}

// Runs `send` (a save; it gives a promise) while this window works the register. A window that is
// closing sends at once: it cannot wait for the answer.
function whileWorking(closing, send) {
  if (!WORKING) return null;
  if (closing) return send();
  return stillWorking().then(function (yes) {
    if (yes && WORKING) return send();
    if (WORKING) stopWorking();
  });
}

// Holds the lock for as long as the window works; `begin` loads the register.
function holdRegister(begin) {
  WORKING = true;
  workStarted = true;
  Base.busy("");
  showElsewhere(false);
  begin();
  return new Promise(function (resolve) { letGo = resolve; });
}

// The lock was taken by another window (this one did not answer in time): stop at once.
function lostRegister(e) {
  if (WORKING && e && e.name === "AbortError") stopWorking();
}

function stopWorking() {
  WORKING = false;
  clearTimeout(saveT);
  saveT = 0;
  clearTimeout(retryT);
  retryT = 0;
  clearTimeout(draftT);
  draftT = 0;
  showUnsaved("");
  showElsewhere(true);
  waitForRegister(null);
}

// Waits in line for the lock. A page that never loaded the register starts working when it comes
// (`begin`); one that did reloads first.
function waitForRegister(begin) {
  if (queued) return;
  queued = new AbortController();
  var signal = queued.signal;
  navigator.locks.request(REGISTER, { signal: signal }, function () {
    queued = null;
    return afterPause(answered ? 0 : CLOSED_MS, begin);
  }).catch(function (e) {
    if (!signal.aborted) lostRegister(e);
  });
}

function afterPause(ms, begin) {
  return new Promise(function (resolve) { setTimeout(resolve, ms); }).then(function () {
    if (workStarted || !begin) {
      location.reload();
      return new Promise(function () {});
    }
    return holdRegister(begin);
  });
}

// "לעבוד כאן" in a page that never worked: the working window is asked to let go; when it does not
// answer, or does not let go in time, its lock is taken.
function takeRegister(begin) {
  asked = true;
  answered = false;
  Base.busy("עוברים לחלון הזה...");
  if (HANDOVER) HANDOVER.postMessage({ take: true });
  waitForRegister(begin);
  setTimeout(function () {
    if (!queued) return;
    if (!answered) return steal(begin);
    setTimeout(function () { if (queued) steal(begin); }, LET_GO_MS - ANSWER_MS);
  }, ANSWER_MS);
}

function steal(begin) {
  queued.abort();
  queued = null;
  navigator.locks.request(REGISTER, { steal: true }, function () {
    return afterPause(CLOSED_MS, begin);
  }).catch(lostRegister);
}

// Another window asks for the register: what this one has goes to the disk, then it lets go.
function handOver() {
  if (!WORKING || handingOver) return;
  handingOver = true;
  HANDOVER.postMessage({ lettingGo: true });
  showElsewhere(true);
  clearTimeout(draftT);
  draftT = 0;
  sendDraft(false);
  if (unsaved() || saveT || retryT) sendSave(false);
  Promise.all([saves.idle(), drafts.idle()]).then(function () {
    handingOver = false;
    if (WORKING) stopWorking();
    letGo();
  });
}

if (HANDOVER) {
  HANDOVER.onmessage = function (e) {
    if (!e.data) return;
    if (e.data.take) handOver();
    if (e.data.lettingGo && asked) answered = true;
  };
}

// The notice over the whole window of one that does not work the register. Nothing behind it
// takes a click or a key.
function showElsewhere(on) {
  var notice = $("elsewhere");
  notice.hidden = !on;
  $("workHere").disabled = handingOver;
  Array.prototype.forEach.call(document.body.children, function (el) {
    if (el !== notice && el.tagName !== "SCRIPT") el.inert = on;
  });
  if (on) {
    Base.busy("");
    if (!handingOver) $("workHere").focus();
  }
}

window.addEventListener("keydown", function (e) {
  if (!WORKING && !$("elsewhere").hidden) e.stopImmediatePropagation();
}, true);

// A window reads the register as it starts, before it knows whether it may work it: the lock is
// granted only once the page has been laid out and parsed, some 100 ms on, and a year of sales
// takes longer to read than that. The read counts only when the register was free when the read
// was asked and this window holds it now (`readAtStart`); else it is called off, and a window that
// comes to work later reads again.
var startRead = null; // { free: a promise that the register was free, read: the reply's, stop }

function readEarly() {
  var stop = new AbortController();
  var free = navigator.locks.query().then(function (q) {
    return !q.held.some(function (l) { return l.name === REGISTER; });
  }, function () { return false; });
  startRead = { free: free, read: Base.api("/api/state", undefined, stop.signal), stop: stop };
  startRead.read.catch(function () {});
}

// The read of the start when it counts, else null; once only.
function readAtStart() {
  var r = startRead;
  startRead = null;
  if (!r) return null;
  return r.free.then(function (free) {
    if (free) return r.read;
    r.stop.abort();
    return Base.api("/api/state");
  });
}

function dropStartRead() {
  if (startRead) startRead.stop.abort();
  startRead = null;
}

// The start of a window: it works the register when no other does, and waits otherwise. Without
// the Web Locks API every window works, as a single one does.
function claimRegister(begin) {
  $("workHere").addEventListener("click", function () {
    if (workStarted) {
      sessionStorage.setItem(TAKE, "1");
      location.reload();
    } else {
      showElsewhere(false);
      takeRegister(begin);
    }
  });
  if (!locksAt()) {
    WORKING = true;
    begin();
    return;
  }
  var take = sessionStorage.getItem(TAKE) === "1";
  sessionStorage.removeItem(TAKE);
  navigator.locks.request(SELF, function () { return new Promise(function () {}); });
  if (!take) readEarly();
  navigator.locks.request(REGISTER, { ifAvailable: true }, function (lock) {
    if (lock) return holdRegister(begin);
    dropStartRead();
    Base.keepAlive();
    if (take) {
      takeRegister(begin);
    } else {
      showElsewhere(true);
      waitForRegister(begin);
    }
    return null;
  }).catch(lostRegister);
}
