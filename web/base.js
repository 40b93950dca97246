var TOKEN = "__TOKEN__";
// The frame every window of the program shares: calls to the program, the message strip, the busy
// cover, dialogs, the about box with the first-run terms, the update check, the announcement bar
// and the liveness ping. It knows nothing of the register.
var Base = (function () {
  "use strict";

  var SITE = "https://dralen.example/"; // the build writes its own site address here
  var NO_ANSWER = "התוכנה לא עונה. אולי היא נסגרה? פתחו אותה שוב.";
  var FAILED = "משהו לא הצליח. נסו שוב.";
  var CANT_CHECK = "לא הצלחנו לבדוק עכשיו.";

  var $ = function (id) { return document.getElementById(id); };
  var esc = Core.esc;

  var toastTimer = 0;
  var focusStack = [];
  var news = null;
  // The actions of the confirmation dialog that is showing.
  var askRun = null;
  var askAltRun = null;
  // Set while the confirmation dialog asks about something that cannot be taken back lightly.
  var askDanger = false;
  // When the last key went down, to tell a scanner's keys from a person's.
  var lastKeyAt = -Infinity;
  // A barcode scanner types its characters and its Enter a few milliseconds apart; a person's keys
  // stand further apart than this.
  var SCANNER_MS = 40;

  // One call of the program's API: GET without a body, POST with its JSON. Resolves to the parsed
  // reply; rejects with the text to show the user. An AbortSignal can call it off.
  function api(path, body, signal) {
    var init = { method: body === undefined ? "GET" : "POST", headers: { "X-Token": TOKEN, "Content-Type": "application/json" } };
    if (body !== undefined) init.body = JSON.stringify(body);
    if (signal) init.signal = signal;
    return send(path, init);
  }

  // A failed call: the text to show, and the reply's status, 0 when the program did not answer,
  // so a caller can tell its own story of what went wrong.
  function failure(text, status) {
    var e = new Error(text);
    e.status = status;
    return e;
  }

  var UTF8 = new TextDecoder();

  // The same for a body the caller has already made (a Blob, a text); `keepalive` lets it outlive
  // a window that is closing.
  function send(path, init) {
    return fetch(path, init).then(
      function (reply) {
        // The bytes are read whole and then decoded in one go: with a year of sales (30 MB) that
        // takes half the time of json(), which decodes the body piece by piece as it arrives and
        // holds up the window meanwhile. A body that is not JSON counts as an empty object; one
        // that broke off on the way is no answer.
        return reply.arrayBuffer().then(function (bytes) {
          return JSON.parse(UTF8.decode(bytes));
        }).catch(function (e) {
          if (e instanceof SyntaxError) return {};
          throw failure(NO_ANSWER, 0);
        }).then(function (json) {
          if (json === null || typeof json !== "object") json = {};
          if (reply.status < 200 || reply.status > 299) {
            throw failure(typeof json.error === "string" && json.error !== "" ? json.error : FAILED, reply.status);
          }
          return json;
        });
      },
      function () { throw failure(NO_ANSWER, 0); }
    );
  }

  function quiet(path, body) { api(path, body).catch(function () {}); }

  // Makes a button from a label and an action.
  function button(label, cls, run) {
    var b = document.createElement("button");
    b.type = "button";
    b.className = cls;
    b.textContent = label;
    b.addEventListener("click", run);
    return b;
  }

  function hideToast() {
    clearTimeout(toastTimer);
    toastTimer = 0;
    $("toast").hidden = true;
  }

  function toast(text, buttons, bad) {
    var box = $("toast");
    var list = $("toastBtns");
    $("toastText").textContent = text;
    list.textContent = "";
    (buttons || []).forEach(function (b) {
      list.appendChild(button(b.label, "btn", function () { hideToast(); b.run(); }));
    });
    box.classList.toggle("bad", !!bad);
    // A message that replaces one still showing slides in anew: the strip swaps to the other of
    // two names of its animation, which starts it again without laying out the page first.
    if (!box.hidden) box.classList.toggle("again");
    box.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(hideToast, buttons && buttons.length ? 12000 : 5000);
  }

  function busy(text) {
    $("busyText").textContent = text ? text : "רגע...";
    $("busy").hidden = !text;
  }

  function canFocus(el) {
    return el && el.isConnected && typeof el.focus === "function" && !el.disabled && el.getClientRects().length > 0;
  }

  // The first field, or the first button that is not a close button, gets the focus.
  function firstControl(box) {
    var all = box.querySelectorAll("input, textarea, select, button");
    var firstButton = null;
    for (var i = 0; i < all.length; i++) {
      var el = all[i];
      if (el.tagName === "BUTTON") {
        if (!firstButton) firstButton = el;
        if (!el.classList.contains("x") && el.offsetParent !== null) return el;
      } else if (!(el.tagName === "INPUT" && el.type === "hidden") && el.offsetParent !== null) {
        return el;
      }
    }
    return firstButton;
  }

  function overlays() { return Array.prototype.slice.call(document.querySelectorAll(".overlay")); }

  function topOverlay() {
    var shown = overlays().filter(function (o) { return !o.hidden; });
    return shown[shown.length - 1] || null;
  }

  // While a dialog shows, everything behind it is inert: no click, key or Tab reaches the page
  // or a dialog underneath. The message strip and the busy cover stay above it all.
  function holdFocus() {
    var top = topOverlay();
    var all = document.body.children;
    for (var i = 0; i < all.length; i++) {
      var el = all[i];
      if (el.tagName === "SCRIPT" || el.id === "toast" || el.id === "busy") continue;
      el.inert = top !== null && el !== top;
    }
  }

  // The element given, or else the first control of the dialog, gets the focus.
  function open(id, focus) {
    var box = $(id);
    focusStack.push(document.activeElement);
    box.hidden = false;
    holdFocus();
    var target = focus || firstControl(box);
    setTimeout(function () { if (target && !box.hidden) target.focus(); }, 30);
  }

  function close(id) {
    var box = $(id);
    if (!box || box.hidden) return;
    box.hidden = true;
    holdFocus();
    var back = focusStack.pop();
    if (canFocus(back)) back.focus();
  }

  // A question whose answer destroys something (the usual case) starts on the way back, and keys
  // at a scanner's speed do not answer it; `safe` marks one that destroys nothing.
  function ask(title, text, yes, run, alt, safe) {
    $("askTitle").textContent = title;
    $("askText").textContent = text;
    $("askYes").textContent = yes || "כן";
    $("askYes").className = safe ? "btn btn--gold" : "btn btn--bad";
    askRun = run;
    askAltRun = alt ? alt.run : null;
    askDanger = !safe;
    $("askAlt").hidden = !alt;
    $("askAlt").textContent = alt ? alt.label : "";
    open("askDlg", safe ? null : $("askNo"));
  }

  function showAbout(first) {
    $("firstRun").hidden = !first;
    $("aboutX").hidden = !!first;
    open("about", first ? $("agree") : null);
  }

  function firstRunShowing() { return !$("about").hidden && !$("firstRun").hidden; }

  // The update check: quiet after start, visible from the about box.
  function checkUpdates(visible) {
    var out = $("updText");
    if (visible) {
      out.hidden = false;
      out.textContent = "בודקים...";
    }
    return api("/api/news").then(
      function (reply) {
        news = reply;
        if (visible) {
          if (reply.error) out.textContent = CANT_CHECK + " אולי אין חיבור לאינטרנט.";
          else if (reply.newer) out.textContent = "יש גרסה חדשה: " + reply.latest + (reply.notes ? ". " + reply.notes : "");
          else out.textContent = "יש לכם את הגרסה החדשה ביותר.";
        }
        if (reply.newer) {
          var url = reply.url;
          if (visible) {
            out.appendChild(document.createElement("br"));
            out.appendChild(button("⬇ להורדת הגרסה החדשה", "btn btn--gold", function () { quiet("/api/link", { url: url }); }));
          } else {
            toast("יש גרסה חדשה של התוכנה (" + reply.latest + "). העבודות השמורות יישארו.",
              [{ label: "⬇ להורדה", run: function () { quiet("/api/link", { url: url }); } }]);
          }
        }
        drawNews();
      },
      function () { if (visible) out.textContent = CANT_CHECK; }
    );
  }

  function drawNews() {
    var bar = $("news");
    if (!bar) return;
    var ads = news && Array.isArray(news.ads) ? news.ads : [];
    if (!ads.length) {
      bar.hidden = true;
      bar.textContent = "";
      return;
    }
    var ad = ads[0] || {};
    var html = "<span aria-hidden=\"true\">📣</span><p>" +
      (ad.title ? "<b>" + esc(ad.title) + "</b> " : "") + esc(ad.text || "") + "</p>";
    if (ad.link) html += "<button type=\"button\" class=\"btn btn--gold\" data-ad-link>" + esc(ad.label || "לפרטים") + "</button>";
    html += "<button type=\"button\" class=\"x\" data-ad-close aria-label=\"סגירת ההודעה\" title=\"סגירת ההודעה\">×</button>";
    bar.innerHTML = html;
    bar.hidden = false;
  }

  function onNewsClick(e) {
    var ads = news && Array.isArray(news.ads) ? news.ads : [];
    var ad = ads[0];
    if (!ad) return;
    if (e.target.closest("[data-ad-link]")) {
      quiet("/api/link", { url: ad.link });
    } else if (e.target.closest("[data-ad-close]")) {
      quiet("/api/adseen", { id: ad.id });
      ads.shift();
      drawNews();
    }
  }

  // The controls of a dialog that Tab can reach, in order.
  function tabStops(box) {
    return Array.prototype.filter.call(box.querySelectorAll("button, input, select, textarea, a[href], [tabindex]"),
      function (el) { return el.tabIndex >= 0 && canFocus(el); });
  }

  // Tab and Shift+Tab go round the controls of the dialog on top.
  function keepTab(e) {
    var top = topOverlay();
    if (!top) return;
    var stops = tabStops(top);
    if (!stops.length) return;
    var first = stops[0];
    var last = stops[stops.length - 1];
    var at = stops.indexOf(document.activeElement);
    if (e.shiftKey && at <= 0) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && (at < 0 || at === stops.length - 1)) {
      e.preventDefault();
      first.focus();
    }
  }

  // Before any other listener: an Enter or a space (the keys that press a button) that follows
  // the last key at a scanner's speed never answers a question that destroys something.
  document.addEventListener("keydown", function (e) {
    var fast = e.timeStamp - lastKeyAt < SCANNER_MS;
    lastKeyAt = e.timeStamp;
    if (fast && (e.key === "Enter" || e.key === " ") && askDanger && !$("askDlg").hidden) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  }, true);

  document.addEventListener("click", function (e) {
    var t = e.target;
    if (!(t instanceof Element)) return;
    var closer = t.closest("[data-close]");
    if (closer) {
      close(closer.getAttribute("data-close"));
      return;
    }
    if (t.classList.contains("overlay")) {
      if (t.id !== "about") close(t.id);
      return;
    }
    var link = t.closest("a[href]");
    if (link && link.getAttribute("href").indexOf("https://") === 0) {
      e.preventDefault();
      quiet("/api/link", { url: link.getAttribute("href") });
    }
  });

  document.addEventListener("keydown", function (e) {
    if (e.key === "Tab") return keepTab(e);
    if (e.key !== "Escape") return;
    var top = topOverlay();
    if (top) {
      if (!(top.id === "about" && firstRunShowing())) close(top.id);
      e.preventDefault();
      return;
    }
    if (!$("toast").hidden) hideToast();
  });

  $("toastX").addEventListener("click", hideToast);
  $("askYes").addEventListener("click", function () {
    var run = askRun;
    close("askDlg");
    if (run) run();
  });
  $("askAlt").addEventListener("click", function () {
    var run = askAltRun;
    close("askDlg");
    if (run) run();
  });
  $("agree").addEventListener("change", function () { $("startBtn").disabled = !$("agree").checked; });
  $("updBtn").addEventListener("click", function () { checkUpdates(true); });
  $("siteBtn").addEventListener("click", function () { quiet("/api/link", { url: SITE }); });
  if ($("news")) $("news").addEventListener("click", onNewsClick);

  // The liveness ping, for the life of the page; a window that only waits pings too, so the
  // program stays while any of its windows is open.
  var pinging = false;
  function keepAlive() {
    if (pinging) return;
    pinging = true;
    setInterval(function () { fetch("/alive").catch(function () {}); }, 5000);
  }

  // `asked`, when given, is the reply of "/api/state" already asked for. It stays out of `onReady`,
  // which the start button keeps: that would keep the whole register as it was read.
  function start(aboutText, onReady, asked) {
    $("aboutText").textContent = aboutText;
    keepAlive();
    return (asked || api("/api/state")).then(function (state) {
      $("startBtn").addEventListener("click", function () {
        quiet("/api/accept", {});
        close("about");
        if (onReady && onReady.firstRunDone) onReady.firstRunDone();
      });
      if (!state.prefs || state.prefs.accepted !== true) showAbout(true);
      setTimeout(function () { checkUpdates(false); }, 1500);
      return state;
    });
  }

  return {
    $: $, api: api, send: send, toast: toast, busy: busy, open: open, close: close, ask: ask,
    showAbout: showAbout, start: start, checkUpdates: checkUpdates, keepAlive: keepAlive,
  };
})();
