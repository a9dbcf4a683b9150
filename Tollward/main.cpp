/*
 * Hands the command line to TollwardApp::run and returns its exit status.
 */
#include "Tollward/TollwardApp.hpp"

int main(int argc, char** argv) {
    return tollward::TollwardApp::run(argc, argv);
}
