// The archive page's dashboard "Estatísticas": the traffic figures of
// /api/stats per site and trunk, as charts drawn by Debian's Chart.js and
// as tables of the same numbers. Every text from the archive is put in with
// textContent, never as HTML.
'use strict';

// The Okabe–Ito colours, which colour-blind readers tell apart.
const statsColours = {
  answered: '#009E73', busy: '#E69F00', unallocated: '#CC79A7', congestion: '#D55E00',
  no_answer: '#56B4E9', abandoned: '#0072B2', collect_refused: '#F0E442', other_b: '#000000',
};
// The outcomes as the window names them.
const statsOutcomes = [
  ['answered', 'Atendida'], ['busy', 'Ocupada'], ['unallocated', 'Nível ou Numero Vago'],
  ['congestion', 'Congestionamento'], ['no_answer', 'Não atendida'],
  ['abandoned', 'Abandonada na discagem'], ['collect_refused', 'A cobrar recusada'],
  ['other_b', 'Outros sinais B'],
];
const statsZone = Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
const statsCharts = [];
let statsFirstChartAt = null;

function statsNumber(value, digits) {
  return value === null || value === undefined ? '—'
    : value.toLocaleString('pt-BR', { minimumFractionDigits: digits, maximumFractionDigits: digits });
}

function statsPercent(value) {
  return value === null || value === undefined ? '—' : statsNumber(value * 100, 1) + ' %';
}

function statsLocal(utc, withHour) {
  const options = withHour ? { day: '2-digit', month: '2-digit', hour: '2-digit', minute: '2-digit' }
                           : { day: '2-digit', month: '2-digit', year: 'numeric' };
  return new Date(utc).toLocaleString('pt-BR', { ...options, timeZone: statsZone });
}

function statsDay(offset) {
  const day = new Date();
  day.setDate(day.getDate() + offset);
  return day.toLocaleDateString('sv-SE');
}

// The dashboard's section, made once, after the search.
function statsSection() {
  let section = document.getElementById('stats');
  if (section)
    return section;
  section = element('section', null, { id: 'stats', 'aria-labelledby': 'statsTitle' });
  section.hidden = true;
  const form = element('form', null, { id: 'statsFilters' });
  const field = (label, control) => {
    const wrapper = element('label', label + ' ');
    wrapper.append(control);
    form.append(wrapper);
  };
  field('De', element('input', null, { name: 'from', type: 'date', value: statsDay(-6) }));
  field('Até', element('input', null, { name: 'to', type: 'date', value: statsDay(0) }));
  field('Local', element('select', null, { name: 'site' }));
  field('Tronco', element('select', null, { name: 'trunk' }));
  form.append(element('button', 'Mostrar'));
  section.append(element('h2', 'Estatísticas', { id: 'statsTitle' }), form,
                 element('p', null, { id: 'statsStatus', role: 'status' }),
                 element('p', null, { id: 'statsSizing' }));
  // Styled here, through the style sheet's object model, so that the page's
  // style sheet stays the search's.
  const charts = element('div');
  Object.assign(charts.style, { display: 'grid', gap: '1rem',
                                gridTemplateColumns: 'repeat(auto-fit, minmax(20rem, 1fr))' });
  for (const [id, title] of [['statsCalls', 'Chamadas por hora, por resultado'],
                             ['statsErlangs', 'Erlangs por hora (canais e hora de pico)'],
                             ['statsShares', 'Resultados'],
                             ['statsDaily', 'ASR e ACD por dia']]) {
    const figure = element('figure');
    Object.assign(figure.style, { margin: '0', height: '18rem', display: 'flex',
                                  flexDirection: 'column' });
    // Chart.js sizes a chart to a box of its own.
    const box = element('div');
    Object.assign(box.style, { position: 'relative', flex: '1', minHeight: '0' });
    box.append(element('canvas', null, { id, role: 'img', 'aria-label': title }));
    figure.append(element('figcaption', title), box);
    charts.append(figure);
  }
  const table = element('table', null, { id: 'statsTable' });
  table.append(element('caption', 'Números por dia'), element('thead'),
               element('tbody'));
  // A region that scrolls sideways on a phone, reached from the keyboard.
  const wrapper = element('div', null, { class: 'results', tabindex: '0', role: 'region',
                                              'aria-label': 'Números por dia' });
  wrapper.append(table);
  section.append(charts, wrapper);
  document.getElementById('search').after(section);
  form.addEventListener('submit', event => {
    event.preventDefault();
    statsShow();
  });
  form.elements.site.addEventListener('change', () => statsTrunks(form));
  return section;
}

async function statsFetch(query) {
  const answer = await fetch('/api/stats?' + query);
  const result = await answer.json();
  if (!answer.ok)
    throw new Error(result.error);
  return result.periods;
}

// The sites and trunks seen in the range, for the choosers.
let statsKnown = [];

function statsTrunks(form) {
  const site = form.elements.site.value;
  const trunk = form.elements.trunk;
  const chosen = trunk.value;
  trunk.replaceChildren(element('option', 'Todos', { value: '' }));
  for (const known of statsKnown.filter(known => known.site === site))
    trunk.append(element('option', 'Placa ' + known.trunk, { value: String(known.trunk) }));
  trunk.value = [...trunk.options].some(option => option.value === chosen) ? chosen : '';
  trunk.disabled = site === '';
}

async function statsChoices(form) {
  const query = new URLSearchParams({ from: form.elements.from.value, to: statsNextDay(form),
                                      by: 'week', tz: statsZone });
  const rows = await statsFetch(query);
  const seen = new Map();
  for (const row of rows)
    seen.set(row.site + '\n' + row.trunk, { site: row.site, trunk: row.trunk });
  statsKnown = [...seen.values()];
  const site = form.elements.site;
  const chosen = site.value;
  site.replaceChildren(element('option', 'Todos', { value: '' }));
  for (const name of [...new Set(statsKnown.map(known => known.site))])
    site.append(element('option', name, { value: name }));
  site.value = [...site.options].some(option => option.value === chosen) ? chosen : '';
  statsTrunks(form);
}

function statsNextDay(form) {
  const next = new Date(form.elements.to.value + 'T12:00:00');
  next.setDate(next.getDate() + 1);
  return next.toLocaleDateString('sv-SE');
}

function statsQuery(form, by) {
  const query = new URLSearchParams({ from: form.elements.from.value, to: statsNextDay(form), by,
                                      tz: statsZone });
  const site = form.elements.site.value;
  const trunk = form.elements.trunk.value;
  if (site !== '')
    query.set('site', site);
  if (site !== '' && trunk !== '')
    query.set('trunk', trunk);
  query.set('group', site === '' ? 'all' : trunk === '' ? 'site' : 'trunk');
  return query;
}

function statsChart(id, config) {
  const canvas = document.getElementById(id);
  const old = statsCharts.find(chart => chart.canvas === canvas);
  if (old) {
    old.destroy();
    statsCharts.splice(statsCharts.indexOf(old), 1);
  }
  config.options = { animation: false, responsive: true, maintainAspectRatio: false,
                     ...config.options };
  statsCharts.push(new Chart(canvas, config));
  if (statsFirstChartAt === null)
    statsFirstChartAt = performance.now();
}

function statsDraw(hours, days) {
  const labels = hours.map(row => statsLocal(row.period, true));
  statsChart('statsCalls', {
    type: 'bar',
    data: { labels, datasets: statsOutcomes.map(([key, name]) => ({
      label: name, backgroundColor: statsColours[key],
      data: hours.map(row => key === 'answered' ? row.answered : row[key]) })) },
    options: { scales: { x: { stacked: true }, y: { stacked: true, beginAtZero: true } } },
  });
  const busy = new Set(days.map(row => row.busy_hour).filter(start => start));
  statsChart('statsErlangs', {
    type: 'bar',
    data: { labels, datasets: [
      { type: 'line', label: 'Canais', data: hours.map(row => row.channels),
        borderColor: '#D55E00', pointRadius: 0, borderDash: [6, 3] },
      { label: 'Erlangs (hora de pico em laranja)', data: hours.map(row => row.erlangs),
        backgroundColor: hours.map(row => busy.has(row.period) ? '#E69F00' : '#0072B2') },
    ] },
    options: { scales: { y: { beginAtZero: true } } },
  });
  const totals = statsOutcomes.map(([key]) =>
    days.reduce((sum, row) => sum + (key === 'answered' ? row.answered : row[key]), 0));
  statsChart('statsShares', {
    type: 'doughnut',
    data: { labels: statsOutcomes.map(([, name]) => name),
            datasets: [{ data: totals, backgroundColor: statsOutcomes.map(([key]) => statsColours[key]) }] },
  });
  statsChart('statsDaily', {
    type: 'line',
    data: { labels: days.map(row => statsLocal(row.period, false)), datasets: [
      { label: 'ASR (%)', data: days.map(row => row.asr === null ? null : row.asr * 100),
        borderColor: '#009E73', yAxisID: 'y' },
      { label: 'ACD (s)', data: days.map(row => row.acd), borderColor: '#0072B2',
        borderDash: [4, 2], yAxisID: 'seconds' },
    ] },
    options: { scales: { y: { beginAtZero: true, max: 100, title: { display: true, text: '%' } },
                         seconds: { beginAtZero: true, position: 'right',
                                    title: { display: true, text: 's' } } } },
  });
}

// The table of the figures, a day a row, and the sizing of the busiest day.
function statsTable(days) {
  const columns = [
    ['Dia', row => statsLocal(row.period, false)],
    ['Tomadas', row => String(row.seizures)], ['Atendidas', row => String(row.answered)],
    ['ASR', row => statsPercent(row.asr)], ['NER', row => statsPercent(row.ner)],
    ['ACD (s)', row => statsNumber(row.acd, 1)], ['Minutos', row => statsNumber(row.minutes, 1)],
    ['Erlangs', row => statsNumber(row.erlangs, 2)],
    ['Pico', row => row.peak === null ? '—' : String(row.peak)],
    ['Hora de pico', row => row.busy_hour ? statsLocal(row.busy_hour, true) : '—'],
    ['Erl no pico', row => statsNumber(row.busy_hour_erlangs, 2)],
    ['Bloqueio', row => statsPercent(row.blocking)],
    ...statsOutcomes.slice(1).map(([key, name]) => [name, row => String(row[key])]),
  ];
  const table = document.getElementById('statsTable');
  table.tHead.replaceChildren(element('tr'));
  table.tHead.rows[0].append(...columns.map(([title]) => element('th', title, { scope: 'col' })));
  table.tBodies[0].replaceChildren(...days.map(row => {
    const line = element('tr');
    line.append(...columns.map(([title, text]) => element('td', text(row), { 'data-label': title })));
    return line;
  }));
  const busiest = days.filter(row => row.busy_hour)
    .reduce((best, row) => best && best.busy_hour_erlangs >= row.busy_hour_erlangs ? best : row, null);
  document.getElementById('statsSizing').textContent = !busiest ? '' :
    'No horário de pico (' + statsLocal(busiest.busy_hour, true) + '): ' +
    statsNumber(busiest.busy_hour_erlangs, 1) + ' Erl; ' + busiest.channels + ' canais bloqueiam ' +
    statsNumber(busiest.blocking * 100, 1) + ' %; ' + busiest.channels_1pct +
    ' bastariam para 1 % e ' + busiest.channels_01pct + ' para 0,1 %.';
}

async function statsShow() {
  const form = document.getElementById('statsFilters');
  const status = document.getElementById('statsStatus');
  status.textContent = 'Buscando…';
  try {
    const [hours, days] = await Promise.all([statsFetch(statsQuery(form, 'hour')),
                                             statsFetch(statsQuery(form, 'day')),
                                             statsChoices(form)]);
    statsDraw(hours, days);
    statsTable(days);
    status.textContent = days.every(row => row.seizures === 0) ? 'Nenhuma chamada no período.' : '';
  } catch (error) {
    status.textContent = 'Erro: ' + error.message;
  }
}

// Chart.js is loaded with the page, after it, so that the dashboard draws
// as soon as its figures come.
const statsChartScript = new Promise((loaded, failed) => {
  const script = element('script', null, { src: '/chart.js' });
  script.addEventListener('load', loaded);
  script.addEventListener('error', failed);
  document.head.append(script);
});

// Shows the dashboard, the view page.js opens with "Estatísticas".
async function statsOpen() {
  statsSection().hidden = false;
  try {
    await statsChartScript;
  } catch {
    document.getElementById('statsStatus').textContent = 'Erro: os gráficos não carregaram.';
    return;
  }
  statsShow();
}

document.getElementById('showStats').addEventListener('click', () => showView('stats'));
