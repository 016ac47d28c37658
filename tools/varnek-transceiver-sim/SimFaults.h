#pragma once

namespace varnek::sim {

// Faults the simulator plays on demand. The defaults describe a transceiver that behaves.
struct SimFaults {
    // After this many answer frames the simulator stops answering until the PC starts a new
    // dialogue (G or R); then it serves normally again. -1: never.
    int silenceAfterFrames = -1;
    // The first this many G answers carry a wrong checksum.
    int damageGReplies = 0;
    // The surge record with this index (0-based, per sensor) goes out with a wrong record
    // checksum. -1: none.
    int damageSurgeRecord = -1;
    // Bytes of line noise written before every frame.
    int garbageBytes = 0;
    // All frames that answer one command leave in one write (the q and r answers of the
    // setup dialogue, stray frames with the frame they precede).
    bool coalesce = false;
    // Writes are cut into pieces of this many bytes, with splitDelayMs between the pieces.
    // 0: whole writes.
    int splitBytes = 0;
    int splitDelayMs = 5;
    // A frame with the unknown letter Z goes before every answer of the receive dialogue;
    // the PC must skip it.
    bool strayFrames = false;
    // Number of q (busy) answers before r in the setup dialogue.
    int busyReplies = 2;
    // Bytes leave at the pace of the real line: 9600 baud, 10 bits a byte.
    bool lineRate = false;
    // After this many answer frames the simulator floods instead of answering: a start marker
    // and then bytes without an end marker, as fast as the line takes them, until the PC starts a
    // new dialogue (G or R) or stops reading; then it serves normally again. -1: never.
    int floodAfterFrames = -1;
    // The surge counter never runs dry: a sensor's blocks start again from its first surges once
    // they are used up, and N is answered by a further + block, as if it was not heard, so the PC
    // is offered more blocks than the counter keeps.
    bool endlessSurges = false;
};

}  // namespace varnek::sim
