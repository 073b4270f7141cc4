// The archive's page. Every text from a call is put in with textContent,
// never as HTML.
'use strict';

const directionText = { incoming: 'entrada', outgoing: 'saída' };
// What a B signal tells of the called line, as the window's status pane
// words it (the window's signalling texts).
const bSignalMeanings = {
  1: 'Linha de Assinante Livre com Tarifação',
  2: 'Ocupada',
  3: 'Linha de assinante mudado',
  4: 'Congestionamento',
  5: 'Assinante Livre sem tarifação',
  6: 'Assinante Livre com tarifação e colocar retensão sob ctrl do assinante chamado',
  7: 'Nível ou Numero Vago',
};
// The audit's actions in words, in the order its filter offers them.
const auditActionText = {
  play: 'gravação ouvida',
  download: 'gravação baixada',
  export: 'lista exportada',
  search: 'busca',
  login: 'entrada',
  login_refused: 'entrada recusada',
  logout: 'saída',
  audit_export: 'auditoria exportada',
  report: 'relatório de apagamento lido',
  user_added: 'usuário criado',
  user_removed: 'usuário removido',
  site_added: 'local criado',
  retention_set: 'retenção definida',
  retention: 'retenção aplicada',
  deletion: 'apagamento pedido',
  deletion_confirmed: 'apagamento confirmado pelo local',
  hold: 'retenção legal',
  hold_released: 'retenção legal liberada',
  recordings_encrypted: 'gravações cifradas',
};
// The viewer's local time, to the second, with its zone.
const timeFormat = new Intl.DateTimeFormat('pt-BR', { dateStyle: 'short', timeStyle: 'long' });
const pageSize = 50;
// The role of who is signed in: viewer, auditor or admin.
let signedInRole = null;

function element(name, text) {
  const made = document.createElement(name);
  if (text !== undefined)
    made.textContent = text;
  return made;
}

// Text for screen readers, not drawn.
function unseen(text) {
  const span = element('span', text);
  span.className = 'unseen';
  return span;
}

function localTime(utc) {
  const moment = new Date(utc);
  return Number.isNaN(moment.getTime()) ? utc : timeFormat.format(moment);
}

function twoDigits(number) {
  return String(number).padStart(2, '0');
}

// Minutes and seconds, rounded down; under a second its tenths too, so
// that it does not read as none: 01:05, 00:00.6.
function durationText(seconds) {
  if (seconds > 0 && seconds < 1)
    return '00:00.' + Math.floor(seconds * 10 + 1e-9);
  const whole = Math.floor(Math.max(seconds, 0));
  return twoDigits(Math.floor(whole / 60)) + ':' + twoDigits(whole % 60);
}

// A B signal in words: its meaning, valued as the window's logger status
// that reports it (the archive's b_meaning of a call, read in the call's
// variant; a signal alone is its own, as Brazil's are), else the signal.
function bSignalText(signal, meaning = signal) {
  if (signal === null || signal === undefined)
    return '';
  return bSignalMeanings[meaning] || 'B-' + signal;
}

function numberText(number) {
  return number === '' ? 'número desconhecido' : number;
}

// A call as a person names it: who called whom, when.
function callName(call) {
  const caller = call.ani_restricted ? 'número restrito' : numberText(call.ani);
  return 'chamada de ' + caller + ' para ' + numberText(call.dnis) + ', ' +
         localTime(call.start);
}

// The start of the local day `days` after a date of the form, as UTC.
function localDayStart(date, days) {
  const start = new Date(date + 'T00:00:00');
  start.setDate(start.getDate() + days);
  return start.toISOString();
}

// A form's filter as a query: its dates are the viewer's days, "to" taking
// its whole day; a number is its signs, without the spaces, dashes, dots and
// brackets people write between them.
function filterQuery(form) {
  const query = new URLSearchParams();
  for (const [name, given] of new FormData(form)) {
    const value = name === 'number' ? given.replace(/[\s().-]/g, '') : given;
    if (value === '')
      continue;
    if (name === 'from')
      query.set(name, localDayStart(value, 0));
    else if (name === 'to')
      query.set(name, localDayStart(value, 1));
    else
      query.set(name, value);
  }
  return query;
}

// Says how things go; an error stands out.
function tell(paragraph, text, isError) {
  paragraph.textContent = text;
  paragraph.classList.toggle('error', Boolean(isError));
}

function recordingCell(call) {
  const cell = element('td');
  if (!call.recording_kept) {
    cell.textContent = '—';
    return cell;
  }
  const name = callName(call);
  const address = '/recordings/' + encodeURIComponent(call.archive_id);
  const audio = element('audio');
  audio.controls = true;
  audio.preload = 'none';
  audio.src = address;
  audio.setAttribute('aria-label', 'Gravação da ' + name);
  const download = element('a', 'Baixar');
  download.href = address + '?download=1';
  download.append(unseen(' a gravação da ' + name));
  cell.append(audio, ' ', download);
  return cell;
}

// The table's columns: each one's title, the members of a call it shows,
// and its text (or its cell); a long text wraps.
const columns = [
  { title: 'Início', members: ['start'], text: call => localTime(call.start), wraps: true },
  { title: 'Local', members: ['site'], text: call => call.site },
  { title: 'Canal', members: ['channel'], text: call => String(call.channel) },
  { title: 'Sentido', members: ['direction'],
    text: call => directionText[call.direction] || call.direction },
  { title: 'Origem', members: ['ani', 'ani_restricted'],
    text: call => call.ani_restricted ? 'restrito' : call.ani },
  { title: 'Destino', members: ['dnis'], text: call => call.dnis },
  { title: 'Resultado', members: ['answered'],
    text: call => call.answered ? 'Atendida' : 'Não atendida' },
  { title: 'Sinal B', members: ['result', 'variant'],
    text: call => bSignalText(call.result, call.b_meaning), wraps: true },
  { title: 'Duração', members: ['duration'], text: call => durationText(call.duration) },
  { title: 'Pulsos', members: ['metering_pulses'], text: call => String(call.metering_pulses) },
  { title: 'Gravação', members: ['recording'], cell: recordingCell, wraps: true },
];
// The members of a call no column shows: the site's own id, the times the
// start and duration tell, where on the site's boards it was (the site and
// channel tell the line), its category, and the recording's hash and
// removal (the archive's recording_kept says whether it plays).
const membersNotShown = ['id', 'answer', 'end', 'board', 'port', 'category',
                         'recording_sha256', 'recording_removed'];

// The audit's columns.
const auditColumns = [
  { title: 'Quando', text: entry => localTime(entry.at) },
  { title: 'Usuário', text: entry => entry.user },
  { title: 'Ação', text: entry => auditActionText[entry.action] || entry.action },
  { title: 'Chamada', text: entry => entry.call === null ? '—' : String(entry.call) },
  { title: 'Filtro', text: entry => entry.filter || '—' },
  { title: 'Endereço', text: entry => entry.address || '—' },
];

function tableRow(shown, item) {
  const row = element('tr');
  for (const column of shown) {
    const cell = column.cell ? column.cell(item) : element('td', column.text(item));
    cell.dataset.label = column.title;
    if (column.wraps)
      cell.className = 'wraps';
    row.append(cell);
  }
  return row;
}

function showTitles(table, shown) {
  const titles = table.querySelector('thead tr');
  titles.replaceChildren(...shown.map(column => {
    const title = element('th', column.title);
    title.scope = 'col';
    return title;
  }));
}

// How many rows a list shows, and whether there are more: "45 chamadas."
function countText(list, count, more) {
  if (count === 0)
    return list.none;
  const text = count === 1 ? '1 ' + list.one : count + ' ' + list.many;
  return text + (more ? '; ' + list.moreText : '.');
}

// Asks the archive (a GET, or the request given: a form's POST); the
// answer's JSON, or null once the failure was told (a session that ended
// shows the sign-in).
async function ask(address, status, request) {
  let answer;
  try {
    answer = await fetch(address, request);
  } catch {
    tell(status, 'O arquivo não respondeu. Tente de novo.', true);
    return null;
  }
  if (answer.status === 401) {
    showLogin();
    return null;
  }
  const result = await answer.json().catch(() => ({ error: 'resposta ilegível' }));
  if (!answer.ok) {
    tell(status, 'Erro: ' + result.error, true);
    return null;
  }
  return result;
}

// Lists the found rows, or the next page of them; the first new row takes
// the focus after "more", which hides once every row is listed.
async function listPage(list, more) {
  const status = document.getElementById(list.status);
  const body = document.querySelector('#' + list.table + ' tbody');
  const query = filterQuery(document.getElementById(list.filters));
  list.prepare(query);
  query.set('limit', String(pageSize));
  if (more && list.next !== null)
    query.set('before', list.next);
  tell(status, 'Buscando…');
  const asked = ++list.asked;
  const result = await ask(list.address + '?' + query, status);
  // An answer overtaken by a newer search is dropped.
  if (!result || asked !== list.asked)
    return;
  if (!more)
    body.replaceChildren();
  const rows = result[list.member].map(item => tableRow(list.columns, item));
  body.append(...rows);
  list.next = result.next_before;
  document.getElementById(list.more).hidden = list.next === null;
  tell(status, countText(list, body.children.length, list.next !== null));
  if (more && rows.length > 0) {
    rows[0].tabIndex = -1;
    rows[0].focus();
  }
}

// The two lists: where each asks and shows, its words, the search it waits
// for (`asked`) and where its next page begins (`next`).
const callList = {
  status: 'status', table: 'calls', filters: 'filters', more: 'more',
  address: '/api/calls', member: 'calls', columns, asked: 0, next: null,
  none: 'Nenhuma chamada.', one: 'chamada', many: 'chamadas',
  moreText: 'há mais: "Mais chamadas" mostra as seguintes.',
  prepare: query => {
    document.getElementById('export').href = '/api/calls.csv?' + query;
  },
};

const auditList = {
  status: 'auditStatus', table: 'auditEntries', filters: 'auditFilters', more: 'auditMore',
  address: '/api/audit', member: 'audit', columns: auditColumns, asked: 0, next: null,
  none: 'Nenhum registro.', one: 'registro', many: 'registros',
  moreText: 'há mais: "Mais registros" mostra os seguintes.',
  prepare: query => {
    document.getElementById('auditExport').href = '/api/audit.csv?' + query;
  },
};

// The page's views: each its section, its button and where the skip link
// leads; the dashboard's section is made by stats.js when first opened.
const views = {
  calls: { section: 'search', button: 'showCalls', results: '#results' },
  audit: { section: 'audit', button: 'showAudit', results: '#auditResults' },
  stats: { section: 'stats', button: 'showStats', results: '#statsFilters' },
  privacy: { section: 'privacy', button: 'showPrivacy', results: '#privacyResults' },
};

function showView(shown) {
  for (const [name, view] of Object.entries(views)) {
    const section = document.getElementById(view.section);
    if (section)
      section.hidden = name !== shown;
    document.getElementById(view.button).setAttribute('aria-pressed', String(name === shown));
  }
  document.getElementById('skip').href = views[shown].results;
  if (shown === 'stats')
    statsOpen();
}

function showLogin() {
  document.getElementById('login').hidden = false;
  for (const id of ['search', 'audit', 'stats', 'privacy', 'views', 'logout', 'skip']) {
    const shown = document.getElementById(id);
    if (shown)
      shown.hidden = true;
  }
  document.getElementById('who').textContent = '';
  document.querySelector('#login input[name=user]').focus();
}

async function login(event) {
  event.preventDefault();
  const form = event.target;
  const message = document.getElementById('loginMessage');
  tell(message, 'Entrando…');
  let answer;
  try {
    answer = await fetch('/login', {
      method: 'POST',
      body: new URLSearchParams(new FormData(form)),
    });
  } catch {
    tell(message, 'O arquivo não respondeu. Tente de novo.', true);
    return;
  }
  if (answer.status === 429)
    tell(message, 'Muitas tentativas erradas. Espere um minuto.', true);
  else if (!answer.ok && !answer.redirected)
    tell(message, 'Usuário ou senha errados.', true);
  else {
    tell(message, '');
    form.reset();
    start(true);
  }
}

async function logout() {
  try {
    await fetch('/logout', { method: 'POST' });
  } catch {
    // The session ends by itself when it idles.
  }
  showLogin();
}

// Shows the search once someone is signed in; after signing in, the focus
// goes to the calls found.
async function start(signedIn) {
  const answer = await fetch('/api/me').catch(() => null);
  if (!answer || !answer.ok)
    return showLogin();
  const me = await answer.json();
  document.getElementById('who').textContent = me.user;
  document.getElementById('login').hidden = true;
  for (const id of ['logout', 'skip'])
    document.getElementById(id).hidden = false;
  // A viewer sees the calls and the dashboard; an auditor the audit and the
  // privacy view, no calls; an admin all of them, and orders deletions.
  const readsAudit = me.role === 'auditor' || me.role === 'admin';
  document.getElementById('views').hidden = false;
  document.getElementById('showCalls').hidden = me.role === 'auditor';
  document.getElementById('showStats').hidden = me.role === 'auditor';
  document.getElementById('showAudit').hidden = !readsAudit;
  document.getElementById('showPrivacy').hidden = !readsAudit;
  signedInRole = me.role;
  for (const id of ['deletionForm', 'holdForm'])
    document.getElementById(id).hidden = me.role !== 'admin';
  const first = me.role === 'auditor' ? auditList : callList;
  showView(me.role === 'auditor' ? 'audit' : 'calls');
  await listPage(first, false);
  if (signedIn)
    document.getElementById(me.role === 'auditor' ? 'auditResults' : 'results').focus();
}

showTitles(document.getElementById('calls'), columns);
showTitles(document.getElementById('auditEntries'), auditColumns);
for (const [action, text] of Object.entries(auditActionText)) {
  const option = element('option', text);
  option.value = action;
  document.querySelector('#auditFilters select[name=action]').append(option);
}
document.getElementById('login').addEventListener('submit', login);
document.getElementById('logout').addEventListener('click', logout);
document.getElementById('filters').addEventListener('submit', event => {
  event.preventDefault();
  listPage(callList, false);
});
document.getElementById('more').addEventListener('click', () => listPage(callList, true));
document.getElementById('auditFilters').addEventListener('submit', event => {
  event.preventDefault();
  listPage(auditList, false);
});
document.getElementById('auditMore').addEventListener('click', () => listPage(auditList, true));
document.getElementById('showCalls').addEventListener('click', () => showView('calls'));
document.getElementById('showAudit').addEventListener('click', async () => {
  showView('audit');
  await listPage(auditList, false);
  document.getElementById('auditResults').focus();
});
document.getElementById('skip').addEventListener('click', event => {
  event.preventDefault();
  document.querySelector(event.target.getAttribute('href')).focus();
});
start(false);
