// Song information (name, duration, tracks) of MIDI files by @tonejs/midi, timed in one process
// after a warm-up: prints the microseconds per file of the fastest of ROUNDS passes over all files.
//   node tonejs_info.js NODE_FOLDER ROUNDS FILE...
const path = require('path');
const fs = require('fs');
const [folder, roundsText, ...files] = process.argv.slice(2);
const { Midi } = require(path.join(folder, 'node_modules', '@tonejs', 'midi'));
const rounds = Number(roundsText);
let checksum = 0;
function pass() {
    for (const file of files) {
        const midi = new Midi(fs.readFileSync(file));
        checksum += midi.duration + midi.name.length + midi.tracks.length;
    }
}
pass();
let fastest = Infinity;
for (let round = 0; round < rounds; round++) {
    const start = process.hrtime.bigint();
    pass();
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1000);
}
console.log((fastest / files.length).toFixed(3), checksum > 0 ? 'ok' : 'none');
