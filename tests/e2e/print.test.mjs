// "/api/print" and the server side of "/kit", with the recording stub browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import { startPlim, waitFor, sleep } from './lib/harness.mjs';

const GONE = 'החלון הזה כבר לא פעיל. אפשר לפתוח אותו שוב מהתוכנה.';
const BAD_BODY = 'המידע שנשלח לא תקין';
const WINDOW = /^--app=http:\/\/127\.0\.0\.1:47938\/kit\?auto=1&job=([0-9a-f]{20})$/;

let plim;
before(async () => {
  plim = await startPlim();
});
after(() => plim.stop());

const printWindows = () => plim.calls('chromium').filter((c) => c.args.some((a) => WINDOW.test(a)));

// Sends a print request (a JSON value or raw text) and returns the id of the window it opened.
async function print(body) {
  const before = printWindows().length;
  const res = await plim.api('/api/print', body, { method: 'POST' });
  assert.equal(res.status, 200, res.body);
  assert.equal(res.body, '{"ok":true}\n');
  const windows = await waitFor(() => printWindows().length > before && printWindows());
  return windows.at(-1).args.find((a) => WINDOW.test(a)).match(WINDOW)[1];
}

const kit = (query) => plim.request({ path: `/kit${query}` });

// The two script values of the print page: the report input and the list of parts, as text.
function scriptValues(page) {
  const m = page.match(/Core\.kitParts\(Core\.unpack\((.*)\), (.*)\);\n/);
  assert.ok(m, 'the print page calls Core.kitParts');
  return { data: m[1], parts: m[2] };
}

test('a print request opens a 1000×800 print window on its job at once', async () => {
  const id = await print({ data: { from: '2024-03-05' }, parts: [] });
  const window = printWindows().at(-1);
  assert.ok(window.args.includes('--window-size=1000,800'));
  assert.ok(window.args.includes(`--user-data-dir=${path.join(plim.dirs.cache, 'DralenPlim', 'window')}`));

  // Reloading the window shows the same page again: reading a job does not use it up.
  for (let i = 0; i < 2; i++) {
    const res = await kit(`?auto=1&job=${id}`);
    assert.equal(res.status, 200);
    assert.equal(res.headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(res.headers['cache-control'], 'no-store');
    assert.equal(res.headers['x-frame-options'], 'DENY');
    assert.doesNotMatch(res.body, /__(TITLE|LOGO|CORE|DATA|PARTS)__/);
    assert.match(res.body, /<title>Tavrelo<\/title>/);
    assert.match(res.body, /<link rel="icon" type="image\/png" href="data:image\/png;base64,[A-Za-z0-9+/]+=*">/);
    assert.deepEqual(scriptValues(res.body), { data: '{"from":"2024-03-05"}', parts: '[]' });
  }

  const other = await print({ data: 1 });
  assert.notEqual(other, id);
  assert.equal((await kit(`?job=${id}`)).status, 200);
  assert.equal((await kit(`?job=${other}`)).status, 200);
});

test('the print page carries the data as sent and the parts, made safe for its script', async () => {
  const cases = [
    // Numbers, white space and escapes reach the page as the page wrote them.
    { body: '{"data": {"n": 1.10,  "s": "\\ud83d"}, "parts": ["a"]}', data: '{"n": 1.10,  "s": "\\ud83d"}', parts: '["a"]' },
    { body: JSON.stringify({ data: { t: '</script><b>&', u: 'x\u2028y' }, parts: ['</script>'] }),
      data: '{"t":"\\u003c/script>\\u003cb>&","u":"x\\u2028y"}', parts: '["\\u003c/script\\u003e"]' },
    { body: '{"parts":[]}', data: 'null', parts: '[]' },
    { body: '{"data":null}', data: 'null', parts: 'null' },
    { body: '{"data":[1,2]}', data: '[1,2]', parts: 'null' },
    { body: '{"DATA":"__TITLE__","Parts":["__LOGO__"]}', data: '"__TITLE__"', parts: '["__LOGO__"]' },
  ];
  for (const c of cases) {
    const id = await print(c.body);
    const page = (await kit(`?job=${id}`)).body;
    assert.deepEqual(scriptValues(page), { data: c.data, parts: c.parts }, c.body);
  }
});

test('a job that was never made, or no job at all, answers with the closed-window text', async () => {
  const id = await print({ data: {} });
  for (const query of ['', '?job=', '?auto=1', '?job=00000000000000000000', `?job=${id.toUpperCase()}`, `?job=${id}x`, `?job=${id.slice(1)}`]) {
    const res = await kit(query);
    assert.equal(res.status, 404, query);
    assert.equal(res.headers['content-type'], 'text/plain; charset=utf-8');
    assert.equal(res.body, `${GONE}\n`, query);
  }
});

test('a body that is not the request record is refused and opens no window', async () => {
  const before = printWindows().length;
  for (const body of ['[]', '[{"data":1}]', '', 'data', '{"parts":"a"}', '{"parts":[1]}']) {
    const res = await plim.api('/api/print', body, { method: 'POST' });
    assert.equal(res.status, 400, body);
    assert.deepEqual(res.json, { error: BAD_BODY }, body);
  }
  await sleep(300);
  assert.equal(printWindows().length, before);
});

test('without any browser the reply is still ok and the window goes to the default browser', async () => {
  await plim.stop();  // the port is the program's own: one instance at a time
  const bare = await startPlim({ browser: 'none' });
  try {
    const res = await bare.api('/api/print', { data: {}, parts: [] });
    assert.equal(res.body, '{"ok":true}\n');
    const shell = await waitFor(() => bare.calls('xdg-open').find((c) => /\/kit\?auto=1&job=[0-9a-f]{20}$/.test(c.args[0])));
    assert.match(shell.args[0], /^http:\/\/127\.0\.0\.1:47938\/kit\?auto=1&job=/);
  } finally {
    await bare.stop();
  }
});
