// Killed at any moment, the program never leaves a stored document empty, partial or older than
// the last save it acknowledged, nor a half file under a final name in the output folder.
// CRASH_KILLS sets the number of kills of the data run (the long form runs 200); the other runs
// take a share of it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { canConnect, makeHome, sleep, startPlim, waitFor } from './lib/harness.mjs';
import { faultEnv } from './lib/faults.mjs';
import { makePdfHome } from './lib/pdf_stub.mjs';
import { localDay } from './lib/store.mjs';

const KILLS = Number(process.env.CRASH_KILLS ?? 6);

// Distinct documents that grow with their number, up to a few megabytes, so that a kill often
// lands while one is being written.
function documentOf(seq) {
  const pad = 'x'.repeat(Math.min(seq * 4096, 3 << 20));
  return JSON.stringify({ seq, sales: [{ n: seq, t: 'מכירה' }], pad });
}

const seqOf = (text) => JSON.parse(text).seq;

async function kill(plim) {
  plim.proc.kill('SIGKILL');
  await plim.exited;
  await waitFor(async () => !(await canConnect()), { timeout: 10000 });
}

// Sends saves one after another until a kill cuts one off; `acked` and `inFlight` are the numbers
// of the last acknowledged save and of the last one sent, and `log` tells what became of each.
function stream(plim, route, bodyOf, state) {
  return (async () => {
    for (;;) {
      const seq = state.next++;
      state.inFlight = seq;
      let res;
      try {
        res = await plim.api(route, bodyOf(seq));
      } catch (e) {
        state.log.push(`${seq} failed: ${e.code ?? e.message}`);
        return;  // the kill cut the connection
      }
      state.log.push(`${seq} ${res.status}`);
      if (res.status !== 200) throw new Error(`${route} answered ${res.status} ${res.body}`);
      state.acked = seq;
      state.replies.push(res.json);
    }
  })();
}

// Kills the instance after a random moment of streaming, `kills` times, and calls check after each.
async function killWhileStreaming({ dirs, env, kills, route, bodyOf, maxDelay, check }) {
  const state = { next: 1, acked: 0, inFlight: 0, replies: [], log: [] };
  for (let round = 0; round < kills; round++) {
    const plim = await startPlim({ dirs, env });
    const streaming = stream(plim, route, bodyOf, state);
    await sleep(Math.random() * maxDelay);
    await kill(plim);
    await streaming;
    state.log.push(`round ${round} killed`);
    check(plim, state, round);
  }
  return state;
}

test(`data.json and the day's copy survive ${KILLS} kills during saves`, async (t) => {
  const dirs = makeHome();
  const config = path.join(dirs.config, 'DralenPlim');
  const dataFile = path.join(config, 'data.json');
  const backups = path.join(config, 'backups');
  const copy = path.join(backups, `data-${localDay()}.json`);
  let copies = 0;
  const state = await killWhileStreaming({
    dirs,
    kills: KILLS,
    // Writes into the configuration folder take a while, so that kills land in them.
    env: faultEnv({ FAULT_CALL: 'write', FAULT_PATH: 'DralenPlim/', FAULT_DELAY_MS: '10' }),
    route: '/api/data',
    bodyOf: documentOf,
    maxDelay: 400,
    check: (plim, s, round) => {
      if (s.acked === 0 && !fs.existsSync(dataFile)) return;
      const text = fs.readFileSync(dataFile, 'utf8');
      const seq = seqOf(text);
      // Every save after the last acknowledged one was cut off by a kill: whichever of them the
      // program stored last may stand, but never one older than the acknowledged save.
      assert.ok(seq >= s.acked && seq <= s.inFlight, `round ${round}: data.json holds ${seq}, acknowledged ${s.acked}, in flight ${s.inFlight}; ${s.log.slice(-12).join(', ')}`);
      assert.equal(text, documentOf(seq), `round ${round}: data.json is not document ${seq} whole`);
      if (fs.existsSync(copy)) {
        const day = fs.readFileSync(copy, 'utf8');
        assert.equal(day, documentOf(seqOf(day)), `round ${round}: the day's copy is not one whole document`);
        copies++;
      }
      // Every few rounds the day's copy goes, so that the next first save writes it again.
      if (round % 3 === 0) fs.rmSync(backups, { recursive: true, force: true });
    },
  });
  assert.ok(state.acked > KILLS, `only ${state.acked} saves were acknowledged`);
  assert.ok(copies > 0);
  t.diagnostic(`${KILLS} kills, ${state.acked} saves acknowledged, the day's copy checked ${copies} times`);

  // After all that, the program still starts and serves the last stored document.
  const plim = await startPlim({ dirs });
  try {
    const res = await plim.api('/api/state');
    assert.equal(res.status, 200);
    assert.ok(res.json.data.seq >= state.acked && res.json.data.seq <= state.inFlight);
  } finally {
    await kill(plim);
  }
});

// Every file under a final name in the output folder is one whole document that was sent.
function assertWholeFiles(folder, ext, isWhole) {
  if (!fs.existsSync(folder)) return;
  for (const name of fs.readdirSync(folder)) {
    if (!name.endsWith(ext) || name.endsWith(`.part${ext}`)) continue;
    assert.ok(isWhole(fs.readFileSync(path.join(folder, name))), `${name} is not whole`);
  }
}

test('a killed backup save leaves no half file under a final name', async () => {
  const dirs = makeHome();
  const output = path.join(dirs.docs, 'Tavrelo');
  const kills = Math.max(3, Math.round(KILLS / 2));
  const state = await killWhileStreaming({
    dirs,
    kills,
    // Each write of the file's bytes takes a while, so that kills land in it.
    env: faultEnv({ FAULT_CALL: 'write', FAULT_PATH: '.plim', FAULT_DELAY_MS: '40' }),
    route: '/api/backupfile',
    bodyOf: (seq) => `{"name":"גיבוי קופה","data":${documentOf(seq)}}`,
    maxDelay: 300,
    check: () => assertWholeFiles(output, '.plim', (bytes) => {
      const text = bytes.toString('utf8');
      try { return text === documentOf(seqOf(text)); } catch { return false; }
    }),
  });
  // Every acknowledged file is there under the path its reply named.
  for (const reply of state.replies) assert.ok(fs.existsSync(reply.path), reply.path);
  assert.ok(state.replies.length > 0);
});

test('a killed PDF run leaves no half file under a final name', async () => {
  const stub = makePdfHome();
  const output = path.join(stub.dirs.docs, 'Tavrelo');
  const report = { data: { products: [], sales: [], settings: {} }, from: '2024-03-05', to: '2024-03-05', list: true };
  const kills = Math.max(2, Math.round(KILLS / 6));
  for (let round = 0; round < kills; round++) {
    stub.setPlan({ bytes: 200000, sleepMs: Math.floor(Math.random() * 200) });
    const plim = await startPlim({ dirs: stub.dirs });
    const runs = [0, 1, 2].map(() => plim.api('/api/pdf', { name: 'דוח', data: report, parts: [] }).catch(() => null));
    await sleep(100 + Math.random() * 600);
    await kill(plim);
    await Promise.all(runs);
    // The stand-in browser may still be writing its temporary file; it ends on its own.
    await sleep(300);
    assertWholeFiles(output, '.pdf', (bytes) => bytes.length === 200000 && bytes.subarray(0, 5).toString() === '%PDF-');
  }
  assert.ok(fs.existsSync(output));
});
