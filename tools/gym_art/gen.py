# Regenerates the gym's sprites (resources/Atlas/Gym) and its templates (Prefab/People, Prefab/Machine,
# Prefab/Scene/Gym). Run: python3 gen.py
import sys, os
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import people, machines
people.write_people()
machines.write_machines()
