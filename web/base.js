var TOKEN = "__TOKEN__";
var Base = (function () {
  'use strict';
  // One call of the program's API; resolves to the reply's JSON or rejects with its message.
  function api(path, body) {
    var init = { method: body === undefined ? 'GET' : 'POST', headers: { 'X-Token': TOKEN } };
    if (body !== undefined) {
      init.body = JSON.stringify(body);
      init.headers['Content-Type'] = 'application/json';
    }
    return fetch(path, init).then(function (reply) {
      return reply.json().catch(function () { return {}; }).then(function (json) {
        if (!reply.ok) throw new Error(json.error || 'הפעולה לא הצליחה');
        return json;
      });
    });
  }
  // The program ends itself when its windows stop calling in.
  setInterval(function () { fetch('/alive', { method: 'POST' }).catch(function () {}); }, 5000);
  // Links to the web open in the user's own browser, not in this window.
  document.addEventListener('click', function (event) {
    var link = event.target.closest && event.target.closest('a[href^="https://"]');
    if (!link) return;
    event.preventDefault();
    api('/api/link', { url: link.href }).catch(function () {});
  });
  return { api: api };
})();
