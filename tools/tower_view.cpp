// The designer's tower view as a program of its own: tower_view --level N [--seed S] [--new-design]
#include "content/TowerView.h"

int main(int argc, char** argv) { return ringfall::RunTowerView(argc, argv); }
