// The archive's page. Every text from a call is put in with textContent,
// never as HTML.
'use strict';

const directionText = { incoming: 'entrada', outgoing: 'saída' };
let nextBefore = null;

function element(name, text) {
  const made = document.createElement(name);
  if (text !== undefined)
    made.textContent = text;
  return made;
}

// The filter's query; a date "to" takes its whole day.
function filterQuery() {
  const query = new URLSearchParams();
  for (const [name, value] of new FormData(document.getElementById('filters'))) {
    if (value === '')
      continue;
    if (name === 'to') {
      const next = new Date(value + 'T00:00:00Z');
      next.setUTCDate(next.getUTCDate() + 1);
      query.set(name, next.toISOString().slice(0, 10));
    } else {
      query.set(name, value);
    }
  }
  return query;
}

function recordingCell(call) {
  const cell = element('td');
  if (!call.recording_kept) {
    cell.textContent = '—';
    return cell;
  }
  const address = '/recordings/' + encodeURIComponent(call.archive_id);
  const audio = element('audio');
  audio.controls = true;
  audio.preload = 'none';
  audio.src = address;
  const download = element('a', 'baixar');
  download.href = address + '?download=1';
  cell.append(audio, ' ', download);
  return cell;
}

// The table's columns: each one's title, the members of a call it shows,
// and its text (or its cell).
const columns = [
  { title: 'Início', members: ['start'],
    text: call => call.start.replace('T', ' ').replace('Z', '') },
  { title: 'Local', members: ['site'], text: call => call.site },
  { title: 'Sentido', members: ['direction'],
    text: call => directionText[call.direction] || call.direction },
  { title: 'Origem', members: ['ani', 'ani_restricted'],
    text: call => call.ani_restricted ? 'restrito' : call.ani },
  { title: 'Destino', members: ['dnis'], text: call => call.dnis },
  { title: 'Atendida', members: ['answered'], text: call => call.answered ? 'sim' : 'não' },
  { title: 'Duração (s)', members: ['duration'], text: call => call.duration.toFixed(3) },
  { title: 'Pulsos', members: ['metering_pulses'], text: call => String(call.metering_pulses) },
  { title: 'Gravação', members: ['recording'], cell: recordingCell },
];
// The members of a call no column shows: the site's own id, the times the
// start and duration tell, where on the site's boards it was, its category
// and B signal (Atendida says what matters of them), and the recording's
// hash and removal (the archive's recording_kept says whether it plays).
const membersNotShown = ['id', 'answer', 'end', 'board', 'port', 'channel', 'category', 'result',
                         'recording_sha256', 'recording_removed'];

function callRow(call) {
  const row = element('tr');
  for (const column of columns) {
    const cell = column.cell ? column.cell(call) : element('td', column.text(call));
    cell.dataset.label = column.title;
    row.append(cell);
  }
  return row;
}

function showColumns() {
  const titles = document.querySelector('#calls thead tr');
  titles.replaceChildren(...columns.map(column => element('th', column.title)));
}

async function search(more) {
  const status = document.getElementById('status');
  const body = document.querySelector('#calls tbody');
  const query = filterQuery();
  document.getElementById('export').href = '/api/calls.csv?' + query;
  query.set('limit', '50');
  if (more && nextBefore !== null)
    query.set('before', nextBefore);
  status.textContent = 'Buscando…';
  const answer = await fetch('/api/calls?' + query);
  if (answer.status === 401)
    return showLogin();
  const result = await answer.json();
  if (!answer.ok) {
    status.textContent = 'Erro: ' + result.error;
    return;
  }
  if (!more)
    body.replaceChildren();
  result.calls.forEach(call => body.append(callRow(call)));
  nextBefore = result.next_before;
  document.getElementById('more').hidden = nextBefore === null;
  status.textContent = body.children.length === 0 ? 'Nenhuma chamada.' : '';
}

function showLogin() {
  document.getElementById('login').hidden = false;
  document.getElementById('search').hidden = true;
  document.getElementById('logout').hidden = true;
}

async function login(event) {
  event.preventDefault();
  const form = event.target;
  const message = document.getElementById('loginMessage');
  message.textContent = 'Entrando…';
  const answer = await fetch('/login', {
    method: 'POST',
    body: new URLSearchParams(new FormData(form)),
  });
  if (answer.status === 429)
    message.textContent = 'Muitas tentativas erradas. Espere um minuto.';
  else if (!answer.ok && !answer.redirected)
    message.textContent = 'Usuário ou senha errados.';
  else {
    message.textContent = '';
    form.reset();
    start();
  }
}

async function start() {
  const answer = await fetch('/api/me');
  if (!answer.ok)
    return showLogin();
  const me = await answer.json();
  document.getElementById('who').textContent = me.user;
  document.getElementById('login').hidden = true;
  document.getElementById('search').hidden = false;
  document.getElementById('logout').hidden = false;
  search(false);
}

showColumns();
document.getElementById('login').addEventListener('submit', login);
document.getElementById('filters').addEventListener('submit', event => {
  event.preventDefault();
  search(false);
});
document.getElementById('more').addEventListener('click', () => search(true));
start();
