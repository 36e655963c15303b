// The emulated GF1 card of this host: created, put on the port bus and connected to the
// sound out as the host options ask (--gf1, --audio, --clock, --capture).
#pragma once

class FrameSink;

// Runs once at start-up, before the driver looks for the card. With --gf1=none no card
// answers. capture, when given, records every frame and is finished by CardShutdown.
// Registers CardShutdown as an exit hook.
void CardStartup(FrameSink* capture);

// Renders up to the present, stops the sound device and puts the capture file in place.
// Runs at program end; a second call does nothing.
void CardShutdown();
