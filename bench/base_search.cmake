brevora_bench(base_search msgbase)
