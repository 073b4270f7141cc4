// The archive's live view of every site's trunks ("Troncos"), fed by the
// archive's stream of Server-Sent Events (/api/live). Every text from a
// site is put in with textContent, never as HTML.
'use strict';

const liveStates = {
  free: 'livre',
  seized: 'ocupado',
  dialling: 'discando',
  ringing: 'chamando',
  talking: 'em conversação',
  clearing: 'desligando',
  blocked: 'bloqueado',
};
const liveAlarms = {
  los: 'perda de sinal (LOS)',
  ais: 'indicação de alarme (AIS)',
  rai: 'alarme remoto (RAI)',
  lof: 'perda de quadro',
  lomf: 'perda de multiquadro',
  ts16ais: 'indicação de alarme no canal 16',
};
const liveSpanNames = { 1: 'Sentido rede → PABX', 2: 'Sentido PABX → rede' };
const liveTime = new Intl.DateTimeFormat('pt-BR', { dateStyle: 'short', timeStyle: 'long' });

// Every site as the stream told it: its contact and its trunks by number.
const liveSites = new Map();
// The alarms listed of each trunk (by site and trunk), kept when its site
// is drawn again.
const liveAlarmBoxes = new Map();
let liveSource = null;

function liveLocal(utc) {
  const moment = new Date(utc);
  return Number.isNaN(moment.getTime()) ? utc : liveTime.format(moment);
}

function liveDuration(seconds) {
  const whole = Math.max(0, Math.floor(seconds));
  const minutes = String(Math.floor(whole / 60) % 60).padStart(2, '0') + ':' +
                  String(whole % 60).padStart(2, '0');
  return whole >= 3600 ? Math.floor(whole / 3600) + ':' + minutes : minutes;
}

// The section, made once, after the search; the page's views show and
// hide it (page.js).
function liveSection() {
  let section = document.getElementById('live');
  if (section)
    return section;
  section = element('section', null, { id: 'live', 'aria-labelledby': 'liveTitle' });
  section.hidden = true;
  section.append(element('h2', 'Troncos agora', { id: 'liveTitle' }));
  section.append(element('p', '', { id: 'liveStatus', role: 'status' }));
  section.append(element('div', null, { id: 'liveSites', tabindex: '-1' }));
  document.getElementById('search').after(section);
  return section;
}

function spanText(span) {
  const alarms = span.alarms.map(name => liveAlarms[name] || name);
  return (alarms.length ? 'EM ALARME: ' + alarms.join(', ') : 'sem alarme') +
         '; no último minuto: ' + span.crc_errors_last_minute + ' erros CRC-4, ' +
         span.slips_last_minute + ' escorregamentos';
}

function channelItem(channel, now) {
  const word = liveStates[channel.state] || channel.state;
  const item = element('li', null, { class: 'channel state-' + channel.state });
  item.append(element('span', String(channel.channel), { class: 'number' }));
  item.append(element('span', word + (channel.signalling_lost ? ' (sem sinalização)' : ''),
                          { class: 'word' }));
  if (channel.state !== 'free' && channel.state !== 'blocked') {
    const details = [];
    if (channel.direction)
      details.push(channel.direction === 'incoming' ? 'entrante' : 'sainte');
    if (channel.calling)
      details.push('de ' + channel.calling);
    if (channel.dialled)
      details.push('para ' + channel.dialled);
    else if (channel.digits)
      details.push('dígitos ' + channel.digits);
    const from = channel.state === 'talking' && channel.answered ? channel.answered : channel.since;
    details.push(liveDuration((now - new Date(from)) / 1000));
    item.append(element('span', details.join(', '), { class: 'details' }));
  }
  return item;
}

async function showAlarms(site, trunk, box) {
  box.textContent = 'Carregando…';
  try {
    const answer = await fetch('/api/alarms?site=' + encodeURIComponent(site) + '&trunk=' + trunk,
                               { credentials: 'same-origin' });
    if (!answer.ok)
      throw new Error(String(answer.status));
    const found = await answer.json();
    box.textContent = '';
    if (!found.alarms.length) {
      box.append(element('p', 'Nenhum alarme guardado.'));
      return;
    }
    const table = element('table');
    table.append(element('caption', 'Alarmes de ' + site + ', tronco ' + trunk));
    const head = element('tr');
    for (const title of ['Sentido', 'Alarme', 'Início', 'Fim', 'Duração'])
      head.append(element('th', title, { scope: 'col' }));
    const thead = element('thead');
    thead.append(head);
    table.append(thead);
    const body = element('tbody');
    for (const alarm of found.alarms) {
      const row = element('tr');
      for (const text of [liveSpanNames[alarm.span], liveAlarms[alarm.kind] || alarm.kind,
                          liveLocal(alarm.start), alarm.end ? liveLocal(alarm.end) : 'em curso',
                          liveDuration(alarm.seconds)])
        row.append(element('td', text));
      body.append(row);
    }
    table.append(body);
    box.append(table);
  } catch (error) {
    box.textContent = '';
    box.append(element('p', 'Erro: os alarmes não vieram (' + error.message + ').',
                           { class: 'error' }));
  }
}

function trunkBlock(site, trunk, now) {
  const block = element('section', null, { class: 'trunk' });
  const title = 'Tronco ' + trunk.trunk + ' (' + trunk.name + ')';
  block.append(element('h4', title));
  for (const span of trunk.spans) {
    const line = element('p', liveSpanNames[span.span] + ': ' + spanText(span));
    if (span.alarms.length)
      line.className = 'alarm';
    block.append(line);
  }
  const list = element('ol', null, { class: 'channels', 'aria-label': 'Canais de ' + title });
  for (const channel of trunk.channels)
    list.append(channelItem(channel, now));
  block.append(list);
  const key = site + '\n' + trunk.trunk;
  if (!liveAlarmBoxes.has(key))
    liveAlarmBoxes.set(key, element('div', null, { class: 'alarms' }));
  const alarms = liveAlarmBoxes.get(key);
  const button = element('button', 'Alarmes deste tronco', { type: 'button' });
  button.addEventListener('click', () => showAlarms(site, trunk.trunk, alarms));
  block.append(button, alarms);
  return block;
}

function siteBlock(site, now) {
  const block = element('section', null, { class: 'site', 'data-site': site.site });
  block.append(element('h3', site.site));
  const contact = site.last_contact ? 'último contato ' + liveLocal(site.last_contact)
                                    : 'nunca ouvido';
  const line = element('p', (site.silent ? 'SEM CONTATO: ' : 'Em contato; ') + contact);
  if (site.silent)
    line.className = 'alarm';
  block.append(line);
  if (site.calls_waiting || site.recordings_waiting)
    block.append(element('p', site.calls_waiting + ' chamadas e ' + site.recordings_waiting +
                                  ' gravações esperando envio'));
  const trunks = [...site.trunks.values()].sort((a, b) => a.trunk - b.trunk);
  if (!trunks.length)
    block.append(element('p', 'Nenhum tronco informado.'));
  for (const trunk of trunks)
    block.append(trunkBlock(site.site, trunk, now));
  return block;
}

// Merges an event's sites into what is known and draws those it named.
function liveTake(message) {
  const update = JSON.parse(message.data);
  const now = new Date(update.now);
  const box = document.getElementById('liveSites');
  for (const told of update.sites) {
    let site = liveSites.get(told.site);
    if (!site || update.whole) {
      site = { trunks: new Map() };
      liveSites.set(told.site, site);
    }
    Object.assign(site, told, { trunks: site.trunks });
    for (const trunk of told.trunks) {
      const known = site.trunks.get(trunk.trunk);
      if (known) {
        for (const key of ['spans', 'channels']) {
          const merged = new Map(known[key].map(item => [item.span || item.channel, item]));
          for (const item of trunk[key])
            merged.set(item.span || item.channel, item);
          trunk[key] = [...merged.values()].sort((a, b) => (a.span || a.channel) - (b.span || b.channel));
        }
      }
      site.trunks.set(trunk.trunk, trunk);
    }
    const drawn = siteBlock(site, now);
    const old = [...box.children].find(child => child.dataset.site === told.site);
    if (old)
      old.replaceWith(drawn);
    else
      box.append(drawn);
  }
  document.getElementById('liveStatus').textContent =
    liveSites.size + (liveSites.size === 1 ? ' local.' : ' locais.');
  document.getElementById('live').dataset.updated = update.now;
}

// The view is shown: its stream opens, and what it tells is drawn anew.
function liveOpen() {
  liveSection().hidden = false;
  if (liveSource)
    return;
  document.getElementById('liveStatus').textContent = 'Conectando…';
  liveSource = new EventSource('/api/live');
  liveSource.addEventListener('sites', liveTake);
  liveSource.addEventListener('error', () => {
    document.getElementById('liveStatus').textContent =
      'Sem conexão com o arquivo; tentando de novo…';
  });
  document.getElementById('liveSites').focus();
}

// Another view is shown, or the session ended: the stream closes, so that
// it holds none of the archive's threads.
function liveClose() {
  if (liveSource)
    liveSource.close();
  liveSource = null;
}

document.getElementById('showLive').addEventListener('click', () => showView('live'));
