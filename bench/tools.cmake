brevora_bench(tools tools reader)
